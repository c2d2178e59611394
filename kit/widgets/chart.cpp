/*
 * Draws line, step, scatter, bar, stacked and area charts from numbers it does not keep: each
 * drawing asks the program for every value by notification. Draw first collects the values in a
 * table, then derives the two axis scales and the plot rectangle, and only then paints grid,
 * labels, series and legend. Scale, Ticks and MakeScale do the arithmetic between values and
 * pixels. The CHART_ functions at the end change or read the settings that Draw uses, and a change
 * asks for a redraw. Series and points count from 1 towards the program and in the label maps, but
 * from 0 in the table.
 */
#include "kit/widgets/chart.h"

#include "kit/draw/Look.h"
#include "kit/objects/wgt.h"

#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace kit {
namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<Chart>("chart");

Chart* AsChart(Widget* w) { return dynamic_cast<Chart*>(w); }

constexpr look::Rgb kSeriesColors[] = {
    {0.12, 0.47, 0.71}, {0.84, 0.15, 0.16}, {0.17, 0.63, 0.17}, {1.00, 0.50, 0.05},
    {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.50, 0.50, 0.50},
};
constexpr look::Rgb kGridColor{0.85, 0.85, 0.85};
constexpr look::Rgb kMinorGridColor{0.93, 0.93, 0.93};

const look::Rgb& SeriesColor(int series) {
    // The colours repeat after the eighth, so series 8 (counted from 0) looks like series 0.
    return kSeriesColors[static_cast<std::size_t>(series) % (sizeof kSeriesColors / sizeof kSeriesColors[0])];
}

// An axis scale: a range, mapped linearly or by decades onto pixels.
struct Scale {
    double from = 0, to = 1;
    bool log = false;
    // Maps `from` to p0 and `to` to p1, and p0 may be the larger one: with 0 to 10 on pixels 200
    // to 100, 5 lands on 150. On a log scale of 1 to 100, 10 lies halfway. A range without width
    // puts everything in the middle instead of dividing by zero. Values outside the range land
    // outside the pixels; the clip in Draw cuts them off.
    double Map(double v, double p0, double p1) const {
        const double a = log ? std::log10(from) : from, b = log ? std::log10(to) : to;
        const double t = log ? std::log10(v) : v;
        return b == a ? (p0 + p1) / 2 : p0 + (t - a) / (b - a) * (p1 - p0);
    }
    // To be asked before Map: a log scale has no place for 0 or negative values. Whether the value
    // lies within the range is not tested.
    bool Shows(double v) const { return std::isfinite(v) && (!log || v > 0); }
};

// A step of 1, 2 or 5 times a power of ten that cuts the span into about n parts.
double NiceStep(double span, int n) {
    // A span that is zero, negative, infinite or not a number has no usable logarithm, so it gets
    // step 1.
    if (!(span > 0) || !std::isfinite(span)) return 1;
    // The raw step is split into a power of ten and a factor from 1 up to 10, which is then
    // rounded to 1, 2, 5 or 10. A span of 99 in 5 parts gives raw 19.8, magnitude 10 and factor
    // 1.98, hence a step of 20.
    const double raw = span / n, magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * magnitude;
}

// The values to mark on an axis, in rising order. The small tolerances keep a last tick that
// rounding has pushed just past the end, and the size limits bound the loops.
std::vector<double> Ticks(const Scale& s) {
    std::vector<double> ticks;
    if (s.log) {
        // One tick per power of ten. The loop starts at the decade at or below `from`, and the
        // test drops it when it lies outside: from 5 to 1000 the ticks are 10, 100 and 1000.
        for (double d = std::floor(std::log10(s.from)); d <= std::log10(s.to) + 1e-9 && ticks.size() < 40; d += 1)
            if (std::pow(10.0, d) >= s.from * (1 - 1e-9)) ticks.push_back(std::pow(10.0, d));
        return ticks;
    }
    const double step = NiceStep(s.to - s.from, 5);
    // Starts at the first multiple of the step inside the range: 3 to 47 has step 10 and ticks 10,
    // 20, 30 and 40. A tick that rounding leaves next to zero becomes exactly 0, or its label
    // would read like 1e-17.
    for (double t = std::ceil(s.from / step) * step; t <= s.to + step * 1e-9 && ticks.size() < 100; t += step)
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

std::string Number(double v) {
    char text[32];
    // %g gives six significant digits without trailing zeros, so 2.50 reads 2.5 and 1000000 reads
    // 1e+06.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The range of the values, widened to round numbers (and to decades on a
// log scale); a fixed range when the option bit says so.
Scale MakeScale(double lo, double hi, bool log, bool fixed, const ChartBounds& bounds) {
    Scale s;
    s.log = log;
    // A fixed range is taken as it is, without rounding, and its ends may come in either order.
    // Equal or non-finite ends, or ends not above 0 on a log scale, are passed over and the values
    // decide.
    if (fixed && bounds[0] != bounds[1] && std::isfinite(bounds[0]) && std::isfinite(bounds[1]) &&
        (!log || (bounds[0] > 0 && bounds[1] > 0))) {
        s.from = std::min(bounds[0], bounds[1]);
        s.to = std::max(bounds[0], bounds[1]);
        return s;
    }
    // Draw starts with lo at plus and hi at minus infinity, so this is the case without a usable
    // value. The negated test also catches a NaN.
    if (!(lo <= hi)) {
        lo = log ? 1 : 0;
        hi = log ? 10 : 1;
    }
    if (log) {
        // Values from 3 to 250 give 1 to 1000. If all are 10, both ends come out as 10, and the
        // upper one moves up a decade.
        s.from = std::pow(10.0, std::floor(std::log10(lo)));
        s.to = std::pow(10.0, std::ceil(std::log10(hi)));
        if (s.to <= s.from) s.to = s.from * 10;
        return s;
    }
    // A single value gets room on both sides, so 5 is shown on a scale from 4 to 6.
    if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    // Both ends move outwards to a multiple of the step: 3 to 97 has step 20 and becomes 0 to 100.
    const double step = NiceStep(hi - lo, 5);
    s.from = std::floor(lo / step) * step;
    s.to = std::ceil(hi / step) * step;
    return s;
}

bool PartOn(const Chart& chart, int part) {
    // The first number of a part's location switches it on; a part that was never set is off.
    auto it = chart.parts.find(part);
    return it != chart.parts.end() && it->second[0] != 0;
}

// Marks a point in the colour already set: 1 a square, 2 a disc, 3 a cross, anything else nothing.
// The cross is stroked, so its thickness is the caller's line width.
void Mark(cairo_t* cr, int kind, double x, double y) {
    switch (kind) {
        case 1:
            cairo_rectangle(cr, x - 3, y - 3, 6, 6);
            cairo_fill(cr);
            break;
        case 2:
            cairo_arc(cr, x, y, 3, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 3:
            cairo_move_to(cr, x - 3, y - 3);
            cairo_line_to(cr, x + 3, y + 3);
            cairo_move_to(cr, x - 3, y + 3);
            cairo_line_to(cr, x + 3, y - 3);
            cairo_stroke(cr);
            break;
        default:
            break;
    }
}

}  // namespace

// A new chart shows the legend and the major grids. The bounds of 0 to 100 matter only once a
// range option is set.
Chart::Chart() : Widget("chart") {
    parts[kChartLegend] = {1, 0, 0};
    parts[kChartXMajorGrid] = {1, 0, 0};
    parts[kChartXMinorGrid] = {0, 0, 0};
    parts[kChartYMajorGrid] = {1, 0, 0};
    parts[kChartYMinorGrid] = {0, 0, 0};
    bounds[0] = bounds[1] = {0.0, 100.0, 0.0, 0.0, 0.0};
}

std::intptr_t Chart::DefaultNotify(int code) {
    if (code == kNfyChartValue || code == kNfyChartIgnored) return 0;
    return Widget::DefaultNotify(code);
}

double Chart::Value(int series, int point) {
    // The program answers by writing through record.value. If it does not, the slot keeps its 0,
    // and DefaultNotify adds nothing to that, so a missing answer is drawn as 0.
    double slot = 0;
    NotifyRecord record;
    record.series = static_cast<std::int16_t>(series);
    record.point = static_cast<std::int16_t>(point);
    record.value = &slot;
    Notify(kNfyChartValue, record);
    return slot;
}

void Chart::Draw() {
    const int nSeries = std::max<int>(rows, 0), nPoints = std::max<int>(columns, 0);
    // Each value is asked for once, before painting starts, so the scales and the drawing work
    // from the same numbers and the program's handler does not run in the middle of painting.
    std::vector<std::vector<double>> values(static_cast<std::size_t>(nSeries),
                                            std::vector<double>(static_cast<std::size_t>(nPoints)));
    for (int s = 1; s <= nSeries; ++s)
        for (int p = 1; p <= nPoints; ++p)
            values[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(p - 1)] = Value(s, p);

    const int kind = format[0];
    const bool stacked = kind == kChartStackedBar || kind == kChartArea;
    const bool bars = kind == kChartBar || kind == kChartStackedBar;
    // Stacked and area charts ignore the log option for Y because their layers add up from 0,
    // which has no logarithm. Both bar kinds ignore it for X, where every point gets a slot of the
    // same width.
    const bool logY = (options & kChartLogY) != 0 && !stacked;
    const bool logX = (options & kChartLogX) != 0 && !bars;

    // These start values mean that nothing was seen yet; MakeScale recognizes them.
    double lo = INFINITY, hi = -INFINITY;
    for (int p = 0; p < nPoints; ++p) {
        double sum = 0;
        for (int s = 0; s < nSeries; ++s) {
            const double v = values[static_cast<std::size_t>(s)][static_cast<std::size_t>(p)];
            if (!std::isfinite(v) || (logY && v <= 0)) continue;
            if (stacked) {
                // Every partial sum counts, not just the last, because each is the edge of a
                // layer: 4, 3 and -2 pass through 4, 7 and 5, so the top must be 7.
                sum += v;
                lo = std::min(lo, sum);
                hi = std::max(hi, sum);
            } else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    // Bars and areas grow from 0, so it has to be in the range. Without the lo <= hi test a chart
    // with no values would end up at 0 to 0, which MakeScale widens to -1 to 1 instead of giving
    // its usual 0 to 1.
    if ((bars || stacked) && lo <= hi) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    const Scale ys = MakeScale(lo, hi, logY, (options & kChartYRange) != 0, bounds[1]);
    Scale xs;
    xs.log = logX;
    if (bars) {
        // Point p owns the stretch from p - 0.5 to p + 0.5, so four points need 0.5 to 4.5.
        xs.from = 0.5;
        xs.to = nPoints + 0.5;
    } else {
        xs = MakeScale(1, std::max(nPoints, 1), logX, (options & kChartXRange) != 0, bounds[0]);
        // Without options the rounding is undone, so the first and last points sit on the edges of
        // the plot. The end is at least 2, which puts a single point at the left edge.
        if ((options & kChartXRange) == 0 && !logX) {
            xs.from = 1;
            xs.to = std::max(nPoints, 2);
        }
    }

    const bool legend = PartOn(*this, kChartLegend) && nSeries > 0;
    // The margins make room for what stands around the plot: 44 pixels for the Y numbers, 96 for
    // the legend, more where there are labels. A box of 400 by 300 with a legend and no labels has
    // its plot from 48 to 304 across and from 8 to 280 down.
    const int top = label.empty() ? 8 : 26;
    const int left = (yLabel.empty() ? 4 : 18) + 44;
    const int right = box.w - (legend ? 96 : 10);
    const int bottom = box.h - (xLabel.empty() ? 20 : 36);
    // With less than 10 pixels left in either direction only the empty field is drawn.
    if (right - left < 10 || bottom - top < 10) {
        look::InPort(this, [this](cairo_t* cr) { look::DrawField(cr, this); });
        return;
    }
    const auto X = [&](double v) { return xs.Map(v, left, right); };
    // Bottom comes first, so larger values go up although pixel rows count downwards.
    const auto Y = [&](double v) { return ys.Map(v, bottom, top); };

    look::InPort(this, [&](cairo_t* cr) {
        look::FillBox(cr, 0, 0, box.w, box.h, look::kFieldColor);
        look::ShowText(cr, this, label, 0, 4, box.w, 18, look::Align::Center, true);
        if (!yLabel.empty()) look::ShowText(cr, this, yLabel, 2, top, 14, bottom - top, look::Align::Center, true);
        if (!xLabel.empty()) look::ShowText(cr, this, xLabel, left, bottom + 18, right - left, 16, look::Align::Center, true);

        // Brackets the line width and the clip set below; the matching restore must come before
        // the frame and the legend, which reach outside the plot.
        cairo_save(cr);
        cairo_set_line_width(cr, 1);
        const std::vector<double> yTicks = Ticks(ys);
        if (PartOn(*this, kChartYMinorGrid)) {
            look::Set(cr, kMinorGridColor);
            for (std::size_t i = 0; i + 1 < yTicks.size(); ++i) {
                // On a log axis the line stands at five times the decade, such as 50 between 10
                // and 100; on a linear one it is the midpoint.
                const double mid = ys.log ? yTicks[i] * 5 : (yTicks[i] + yTicks[i + 1]) / 2;
                // Cairo centres a line on its coordinate, so a line one pixel wide is sharp only
                // at half a pixel.
                cairo_move_to(cr, left, std::round(Y(mid)) + 0.5);
                cairo_line_to(cr, right, std::round(Y(mid)) + 0.5);
            }
            cairo_stroke(cr);
        }
        if (PartOn(*this, kChartXMinorGrid)) {
            look::Set(cr, kMinorGridColor);
            for (int p = 1; p < nPoints; ++p) {
                const double x = std::round(X(bars ? p + 0.5 : logX ? p + 0.5 : p + 0.5)) + 0.5;
                cairo_move_to(cr, x, top);
                cairo_line_to(cr, x, bottom);
            }
            cairo_stroke(cr);
        }
        if (PartOn(*this, kChartYMajorGrid)) {
            look::Set(cr, kGridColor);
            for (double t : yTicks) {
                cairo_move_to(cr, left, std::round(Y(t)) + 0.5);
                cairo_line_to(cr, right, std::round(Y(t)) + 0.5);
            }
            cairo_stroke(cr);
        }
        if (PartOn(*this, kChartXMajorGrid)) {
            look::Set(cr, kGridColor);
            for (int p = 1; p <= nPoints; ++p) {
                cairo_move_to(cr, std::round(X(p)) + 0.5, top);
                cairo_line_to(cr, std::round(X(p)) + 0.5, bottom);
            }
            cairo_stroke(cr);
        }
        for (double t : yTicks)
            look::ShowText(cr, this, Number(t), left - 44, Y(t) - 8, 40, 16, look::Align::Center, true);
        for (int p = 1; p <= nPoints; ++p) {
            // A column without a label shows its number, starting at 1.
            auto it = columnLabels.find(p);
            const std::string text = it != columnLabels.end() ? it->second : Number(p);
            look::ShowText(cr, this, text, X(p) - 30, bottom + 2, 60, 16, look::Align::Center, true);
        }

        // The series, clipped to the plot.
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_clip(cr);
        // The width of one point's slot in pixels, used by the bar kinds only. format[2] is the
        // percentage of it left empty, held below 100 so that some width remains: a slot of 50
        // with 20 percent has a gap of 10, and two series get 20 pixels each.
        const double slot = nPoints > 0 ? (X(1.5) - X(0.5)) : 0;
        const double gap = slot * std::clamp<int>(format[2], 0, 99) / 100.0;
        // The height reached so far at each point. It carries over from one series to the next, so
        // stacked layers must be drawn in series order.
        std::vector<double> base(static_cast<std::size_t>(nPoints), 0.0);
        for (int s = 0; s < nSeries; ++s) {
            const auto& row = values[static_cast<std::size_t>(s)];
            look::Set(cr, SeriesColor(s));
            if (bars) {
                const double width = kind == kChartStackedBar ? slot - gap : (slot - gap) / nSeries;
                for (int p = 0; p < nPoints; ++p) {
                    const double v = row[static_cast<std::size_t>(p)];
                    // A value that is not finite leaves a hole and does not change the stack's
                    // height.
                    if (!std::isfinite(v)) continue;
                    const double from = kind == kChartStackedBar ? base[static_cast<std::size_t>(p)] : 0.0;
                    const double to = from + v;
                    if (kind == kChartStackedBar) base[static_cast<std::size_t>(p)] = to;
                    // The group is centred on its point: with the point at 100, 40 pixels to share
                    // and two series, the bars start at 80 and 100.
                    const double x0 = X(p + 1) - (slot - gap) / 2 + (kind == kChartStackedBar ? 0 : s * width);
                    // A negative bar hangs below its start, so the ends are sorted to find the
                    // upper edge. The minimum of one pixel below keeps a value of 0 visible as a
                    // thin line.
                    const double y0 = Y(std::max(from, to)), y1 = Y(std::min(from, to));
                    cairo_rectangle(cr, std::round(x0), std::round(y0), std::max(1.0, std::round(width)),
                                    std::max(1.0, std::round(y1) - std::round(y0)));
                    cairo_fill(cr);
                }
                continue;
            }
            if (kind == kChartArea) {
                // The outline starts at next[0], which does not exist without points.
                if (nPoints == 0) continue;
                // A layer is the shape between the old heights and the new ones: forwards along
                // the new, back along the old. A value that is not finite adds nothing, so the
                // layer has no thickness there.
                std::vector<double> next(base);
                for (int p = 0; p < nPoints; ++p)
                    if (std::isfinite(row[static_cast<std::size_t>(p)])) next[static_cast<std::size_t>(p)] += row[static_cast<std::size_t>(p)];
                cairo_move_to(cr, X(1), Y(next[0]));
                for (int p = 1; p < nPoints; ++p) cairo_line_to(cr, X(p + 1), Y(next[static_cast<std::size_t>(p)]));
                for (int p = nPoints - 1; p >= 0; --p) cairo_line_to(cr, X(p + 1), Y(base[static_cast<std::size_t>(p)]));
                cairo_close_path(cr);
                cairo_fill(cr);
                base = next;
                continue;
            }
            cairo_set_line_width(cr, 2);
            // Tells whether the line has a point to continue from. A value that cannot be shown
            // resets it, and the next good one starts a new piece, so the line has a gap instead
            // of a bridge.
            bool open = false;
            double lastY = 0;
            for (int p = 0; p < nPoints && kind != kChartScatter; ++p) {
                const double v = row[static_cast<std::size_t>(p)];
                if (!ys.Shows(v) || !xs.Shows(p + 1)) {
                    open = false;
                    continue;
                }
                const double x = X(p + 1), y = Y(v);
                if (!open) {
                    cairo_move_to(cr, x, y);
                } else {
                    // A step keeps the previous height up to the new point and then goes straight
                    // up or down.
                    if (kind == kChartStep) cairo_line_to(cr, x, lastY);
                    cairo_line_to(cr, x, y);
                }
                open = true;
                lastY = y;
            }
            cairo_stroke(cr);
            cairo_set_line_width(cr, 1.5);
            for (int p = 0; p < nPoints; ++p) {
                const double v = row[static_cast<std::size_t>(p)];
                // format[4] picks the mark. A scatter chart has no line, so 0 becomes a disc
                // there; otherwise nothing would be seen.
                if (ys.Shows(v) && xs.Shows(p + 1)) Mark(cr, kind == kChartScatter && format[4] == 0 ? 2 : format[4], X(p + 1), Y(v));
            }
        }
        cairo_restore(cr);
        look::FrameBox(cr, left, top, right - left + 1, bottom - top + 1, look::kBorderColor);

        if (legend) {
            for (int s = 0; s < nSeries; ++s) {
                const double y = top + 4 + s * 18;
                look::FillBox(cr, right + 8, y + 4, 10, 10, SeriesColor(s));
                // A series without a label is listed by its number.
                auto it = rowLabels.find(s + 1);
                const std::string text = it != rowLabels.end() ? it->second : Number(s + 1);
                look::ShowText(cr, this, text, right + 22, y, box.w - right - 24, 18, look::Align::Left, true);
            }
        }
    });
}

}  // namespace kit

using kit::Chart;

kit::Widget* CHART_Create() {
    // The chart is not put into any window here, and CHART_DrawInto takes only a chart without a
    // parent.
    auto* chart = new Chart();
    chart->flags |= kit::kFlagReady;
    return chart;
}

void CHART_DrawInto(kit::Widget* chart, kit::Widget* port, const kit::Rect& box) {
    Chart* c = kit::AsChart(chart);
    // A chart that already has a parent is refused, because the parent is set to null afterwards
    // and not to an earlier one. An empty target box draws nothing.
    if (c == nullptr || port == nullptr || c->parent != nullptr || box.w <= 0 || box.h <= 0) return;
    // For the drawing only, the chart stands in the port at the box: its
    // port finds its place on the surface through its parents.
    const kit::Rect own = c->box;
    c->parent = port;
    c->box = box;
    // Takes the chart out of the port again even if Draw ends with an exception, which matters
    // because Draw runs the program's value handler.
    struct Restore {
        Chart* chart;
        kit::Rect box;
        ~Restore() {
            chart->parent = nullptr;
            chart->box = box;
        }
    } restore{c, own};
    c->Draw();
}

namespace {

// Changes a chart (nothing for another widget) and redraws it.
template <class F>
void Change(kit::Widget* chart, F&& change) {
    // The setters below go through here, which gives them the class check and the redraw in one
    // place.
    if (Chart* c = kit::AsChart(chart)) {
        change(*c);
        WGT_Inval(c, nullptr);
    }
}

// A setting of a chart; `none` for another widget.
template <class T, class F>
T Query(kit::Widget* chart, T none, F&& get) {
    // `none` also fixes the type of the answer, which is why callers write std::int16_t{0} instead
    // of 0.
    const Chart* c = kit::AsChart(chart);
    return c != nullptr ? get(*c) : none;
}

std::string Label(const std::map<int, std::string>& labels, int index) {
    // An index without a label reads as empty text here, while Draw shows its number.
    auto it = labels.find(index);
    return it != labels.end() ? it->second : std::string();
}

}  // namespace

void CHART_SetNumRows(kit::Widget* chart, int rows) {
    // Clamped because the field has 16 bits: 40000 becomes 32767 instead of wrapping round to
    // -25536, and negative counts become 0. Labels of rows beyond the count stay stored.
    Change(chart, [&](Chart& c) { c.rows = static_cast<std::int16_t>(std::clamp(rows, 0, 32767)); });
}

void CHART_SetNumColumns(kit::Widget* chart, int columns) {
    Change(chart, [&](Chart& c) { c.columns = static_cast<std::int16_t>(std::clamp(columns, 0, 32767)); });
}

std::int16_t CHART_GetNumRows(kit::Widget* chart) {
    return Query(chart, std::int16_t{0}, [](const Chart& c) { return c.rows; });
}

std::int16_t CHART_GetNumColumns(kit::Widget* chart) {
    return Query(chart, std::int16_t{0}, [](const Chart& c) { return c.columns; });
}

void CHART_SetFormat(kit::Widget* chart, const kit::ChartFormat& format) {
    // Draw reads three of the entries: 0 the kind of chart, 2 the gap between bars in percent, 4
    // the mark.
    Change(chart, [&](Chart& c) { c.format = format; });
}

kit::ChartFormat CHART_QueryFormat(kit::Widget* chart) {
    return Query(chart, kit::ChartFormat{}, [](const Chart& c) { return c.format; });
}

void CHART_SetOptions(kit::Widget* chart, std::uint32_t options) {
    // Replaces all bits at once; to change one, start from CHART_GetOptions.
    Change(chart, [&](Chart& c) { c.options = options; });
}

std::uint32_t CHART_GetOptions(kit::Widget* chart) {
    return Query(chart, std::uint32_t{0}, [](const Chart& c) { return c.options; });
}

void CHART_SetLabel(kit::Widget* chart, const std::string& text) {
    Change(chart, [&](Chart& c) { c.label = text; });
}

std::string CHART_GetLabel(kit::Widget* chart) {
    return Query(chart, std::string(), [](const Chart& c) { return c.label; });
}

void CHART_SetXAxisLabel(kit::Widget* chart, const std::string& text) {
    Change(chart, [&](Chart& c) { c.xLabel = text; });
}

std::string CHART_GetXAxisLabel(kit::Widget* chart) {
    return Query(chart, std::string(), [](const Chart& c) { return c.xLabel; });
}

void CHART_SetYAxisLabel(kit::Widget* chart, const std::string& text) {
    Change(chart, [&](Chart& c) { c.yLabel = text; });
}

std::string CHART_GetYAxisLabel(kit::Widget* chart) {
    return Query(chart, std::string(), [](const Chart& c) { return c.yLabel; });
}

void CHART_SetColumnLabel(kit::Widget* chart, int column, const std::string& text) {
    // An empty text is stored as well, and the column then shows a blank instead of its number.
    Change(chart, [&](Chart& c) { c.columnLabels[column] = text; });
}

std::string CHART_GetColumnLabel(kit::Widget* chart, int column) {
    return Query(chart, std::string(), [&](const Chart& c) { return Label(c.columnLabels, column); });
}

void CHART_SetRowLabel(kit::Widget* chart, int row, const std::string& text) {
    // Rows are the series; this text appears in the legend.
    Change(chart, [&](Chart& c) { c.rowLabels[row] = text; });
}

std::string CHART_GetRowLabel(kit::Widget* chart, int row) {
    return Query(chart, std::string(), [&](const Chart& c) { return Label(c.rowLabels, row); });
}

void CHART_SetPartLocation(kit::Widget* chart, int part, const kit::ChartPartLocation& location) {
    // Any part number is accepted and stored. Of the location, drawing uses only the first entry,
    // as the on switch.
    Change(chart, [&](Chart& c) { c.parts[part] = location; });
}

kit::ChartPartLocation CHART_QueryPartLocation(kit::Widget* chart, int part) {
    return Query(chart, kit::ChartPartLocation{}, [&](const Chart& c) {
        auto it = c.parts.find(part);
        return it != c.parts.end() ? it->second : kit::ChartPartLocation{};
    });
}

void CHART_SetBounds(kit::Widget* chart, int axis, const kit::ChartBounds& bounds) {
    // Axis 0 is X and 1 is Y; any other would index past the array. Stored bounds take effect only
    // while that axis has its range option set.
    if (axis < 0 || axis > 1) return;
    Change(chart, [&](Chart& c) { c.bounds[static_cast<std::size_t>(axis)] = bounds; });
}

kit::ChartBounds CHART_QueryBounds(kit::Widget* chart, int axis) {
    if (axis < 0 || axis > 1) return {};
    return Query(chart, kit::ChartBounds{}, [&](const Chart& c) { return c.bounds[static_cast<std::size_t>(axis)]; });
}
