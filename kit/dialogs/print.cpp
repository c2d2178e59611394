/*
 * Prints the contents of a widget to a PDF file, and keeps the page settings that printing uses. A
 * document holds a page record and a source widget; a job adds the output path. Processing a job
 * asks for a path unless one was settled before, decodes the record into a PageSetting, cuts the
 * source into page-sized tiles and draws each through RedirectToPrint onto a cairo PDF surface.
 * The PDF bytes stream into a temporary file, which takes the target's name once the surface has
 * finished without error. The default record and the printing flag are shared by the whole
 * process.
 */
#include "kit/dialogs/print.h"

#include <cairo-pdf.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "kit/backend/dsply.h"
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/dialogs/DialogWindow.h"
#include "kit/dialogs/filew.h"
#include "kit/dialogs/internal.h"
#include "kit/draw/WindowSurface.h"
#include "kit/objects/wgt.h"
#include "kit/platform/folders.h"
#include "kit/objects/win.h"
#include "kit/widgets/sarea.h"

namespace kit {

// The source is borrowed: deleting the document leaves the widget alone, so the widget must still
// exist when a job is processed.
class PrintDoc {
public:
    PageInfoRecord info{};
    Widget* source = nullptr;
};

// Points to its document without owning it, so the document must outlive the job's dialog and
// processing.
class PrintJob {
public:
    PrintDoc* doc = nullptr;
    std::optional<std::string> path;
    // Set once a path was asked for or given. With no path it means the user cancelled, and
    // PRINT_JobProcess then does nothing instead of asking again.
    bool asked = false;
    int pages = 0;
};

namespace {

struct Paper {
    const char* name;
    double width, height;  // millimetres, upright
};
// A setting stores the index into this table, so a changed order would give stored records another
// paper's name. Entry 0 is the default paper.
constexpr Paper kPapers[] = {
    {"A4", 210, 297}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}, {"A3", 297, 420}, {"A5", 148, 210},
};
constexpr int kPaperCount = static_cast<int>(std::size(kPapers));
// In points, the unit of the PDF surface (1/72 inch), so half an inch.
constexpr double kDefaultMargin = 36;

// Copies the bytes out because a double at a byte offset of the record cannot be read through a
// cast pointer without alignment and aliasing trouble. The caller keeps at + sizeof(T) within the
// record.
template <class T>
T Get(const PageInfoRecord& r, std::size_t at) {
    T v;
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
}

template <class T>
void Put(PageInfoRecord& r, std::size_t at, T v) {
    std::memcpy(r.data() + at, &v, sizeof v);
}

// Offset 64 holds a marker that EncodePageInfo sets to 1, so a record that was only
// zero-initialised counts as empty.
bool IsEmpty(const PageInfoRecord& r) { return Get<std::int32_t>(r, 64) == 0; }

// Never empty: it starts out encoded, and PRINT_DefSetPageInfo ignores empty records.
// DecodePageInfo relies on this to end its recursion.
PageInfoRecord& DefaultRecord() {
    static PageInfoRecord record = [] {
        PageInfoRecord r{};
        EncodePageInfo(DefaultPageSetting(), r);
        return r;
    }();
    return record;
}

bool& Printing() {
    static bool printing = false;
    return printing;
}

// Writes during a job fail once this many bytes went out (tests); negative: never.
std::int64_t& FailWritesAfter() {
    static std::int64_t after = -1;
    return after;
}

// ---- texts of the dialog

std::string Number(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100, std::chars_format::fixed, 2);
    std::string s(buf, r.ptr);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::optional<double> ParseNumber(std::string text) {
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number, so "12mm" is refused. from_chars also reads "inf" and
    // "nan", which the finite test keeps out.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Writes text that ParsePaper reads back, as the dialog fills its field with it: a table name, or
// for any other index the size in millimetres, such as "100 x 150".
std::string PaperText(const PageSetting& s) {
    if (s.paper >= 0 && s.paper < kPaperCount) return kPapers[s.paper].name;
    return Number(s.paperWidth / kPointsPerMm) + " x " + Number(s.paperHeight / kPointsPerMm);
}

// A paper name, or "W x H" in millimetres.
bool ParsePaper(const std::string& text, PageSetting& s) {
    // Names are tried first and without regard to case, so "a4" selects A4 with its table size.
    for (int i = 0; i < kPaperCount; ++i) {
        if (strcasecmp(text.c_str(), kPapers[i].name) == 0) {
            s.paper = i;
            s.paperWidth = kPapers[i].width * kPointsPerMm;
            s.paperHeight = kPapers[i].height * kPointsPerMm;
            return true;
        }
    }
    // "100 x 150" splits at the x into "100 " and " 150"; ParseNumber trims the spaces. A side
    // must lie between 10 and 5000 mm.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const auto w = ParseNumber(text.substr(0, x)), h = ParseNumber(text.substr(x + 1));
    if (!w || !h || *w < 10 || *h < 10 || *w > 5000 || *h > 5000) return false;
    // An index outside the table marks a free size, which makes PaperText show the measures
    // instead of a name.
    s.paper = -1;
    s.paperWidth = *w * kPointsPerMm;
    s.paperHeight = *h * kPointsPerMm;
    return true;
}

struct SetUpFields {
    Widget* paper = nullptr;
    Widget* landscape = nullptr;
    Widget* left = nullptr;
    Widget* right = nullptr;
    Widget* top = nullptr;
    Widget* bottom = nullptr;
    Widget* scale = nullptr;
};

// The dialog's values, when they make a page with room to print on.
std::optional<PageSetting> Read(const SetUpFields& f, PageSetting s) {
    // Works on its own copy of the setting, so values without a field, such as fitToPage, pass
    // through and a refused entry leaves the caller's setting as it was.
    if (!ParsePaper(f.paper->text, s)) return std::nullopt;
    s.landscape = f.landscape->value != 0;
    const auto l = ParseNumber(f.left->text), r = ParseNumber(f.right->text);
    const auto t = ParseNumber(f.top->text), b = ParseNumber(f.bottom->text);
    const auto scale = ParseNumber(f.scale->text);
    if (!l || !r || !t || !b || !scale) return std::nullopt;
    if (*l < 0 || *r < 0 || *t < 0 || *b < 0 || *scale < 1 || *scale > 1000) return std::nullopt;
    s.left = *l * kPointsPerMm;
    s.right = *r * kPointsPerMm;
    s.top = *t * kPointsPerMm;
    s.bottom = *b * kPointsPerMm;
    // At least 36 points, half an inch, must remain between the margins in both directions.
    if (s.PageWidth() - s.left - s.right < 36 || s.PageHeight() - s.top - s.bottom < 36) return std::nullopt;
    // The field holds a percentage for both axes: 50 gives a factor of 0.5 for each.
    s.scaleX = s.scaleY = *scale / 100;
    return s;
}

// ---- rendering

// The PDF stream goes to a file beside the target and is put in place when
// it is complete.
struct PdfFile {
    std::string path;
    std::string temp;
    int fd = -1;
    std::int64_t written = 0;
    std::string error;

    // Cleans up after a job that stopped early: temp is still set until Commit has renamed the
    // file, so an incomplete PDF is removed and the target stays untouched.
    ~PdfFile() {
        if (fd >= 0) ::close(fd);
        if (!temp.empty()) ::unlink(temp.c_str());
    }

    bool Open() {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // The temporary file lies in the target's folder so that the rename stays within one file
        // system. "out/a.pdf" gives "out/.a.pdf.XXXXXX", and mkstemp replaces the X's in place.
        std::string pattern = folder + "/." + name + ".XXXXXX";
        fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        // Set before the mode is changed, so that the destructor removes the file if that fails.
        temp = pattern;
        // mkstemp makes the file private; the printed file takes the mode of
        // the file it replaces, or an ordinary new file's.
        struct stat old {};
        const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : static_cast<mode_t>(NewFileMode());
        if (::fchmod(fd, mode) != 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }

    // The stream callback of the cairo surface; closure is the PdfFile. It keeps the text of the
    // first error, since cairo's own status only says that writing failed.
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
        auto* f = static_cast<PdfFile*>(closure);
        // After a failure nothing more is written, so the first reason is not overwritten by a
        // later one.
        if (!f->error.empty()) return CAIRO_STATUS_WRITE_ERROR;
        const std::int64_t limit = FailWritesAfter();
        // A block that would pass the limit is refused whole: with a limit of 1000 and 900 bytes
        // written, a block of 200 writes nothing.
        if (limit >= 0 && f->written + length > limit) {
            f->error = std::strerror(ENOSPC);
            return CAIRO_STATUS_WRITE_ERROR;
        }
        // write may take only part of the block, so the loop goes on with the rest; an interrupted
        // call is simply repeated.
        while (length > 0) {
            const ssize_t n = ::write(f->fd, data, length);
            if (n < 0) {
                if (errno == EINTR) continue;
                f->error = std::strerror(errno);
                return CAIRO_STATUS_WRITE_ERROR;
            }
            data += n;
            length -= static_cast<unsigned int>(n);
            f->written += n;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    // Called after the surface has finished, when no more bytes can arrive. The data is synced
    // before the rename, so that the target's name does not come to stand for contents not yet on
    // disk.
    bool Commit() {
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            fd = -1;
            error = std::strerror(errno);
            return false;
        }
        fd = -1;
        // rename replaces an existing target in one step, so a reader finds either the old file or
        // the complete new one.
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            error = std::strerror(errno);
            return false;
        }
        // The temporary name is gone now; clearing it keeps the destructor from unlinking it.
        temp.clear();
        return true;
    }
};

// Everything a job changes while it renders, put back at its end whatever
// happens.
struct RenderState {
    ScrollArea* area = nullptr;
    ScrollInfo info;
    // Runs on a normal return and on an exception alike. Drawing goes back to the screen before
    // the area is invalidated, and area stays null for a source that is not a scroll area.
    ~RenderState() {
        RedirectToPrint(nullptr, nullptr);
        if (area) {
            area->printPart = {};
            area->info = info;
            // Drawn again as it is shown, so that the program's views take
            // back their frames from the printed pages'.
            WGT_Inval(area, nullptr);
        }
        Printing() = false;
    }
};

// Draws a widget before its children, so that they appear on top of it. A hidden widget hides its
// whole subtree.
void DrawTree(Widget* w) {
    if (!w->visible) return;
    w->Notify(kNfyDraw);
    if (Panel* panel = w->AsPanel())
        for (const auto& child : panel->children) DrawTree(child.get());
}

int Render(PrintJob& job) {
    PrintDoc& doc = *job.doc;
    Widget* source = doc.source;
    const PageSetting page = DecodePageInfo(doc.info);
    PdfFile file;
    file.path = *job.path;
    if (!file.Open()) Raise(2, kPrintWriteFailed, 0, file.path, file.error);

    // Declared after file and before the surface guard, so on leaving, the surface goes first,
    // then the state is restored, and the file, which the surface may still write to, goes last.
    RenderState state;
    Printing() = true;
    auto* area = dynamic_cast<ScrollArea*>(source);
    // With no source, or an area that reports no width, this size gives one page.
    Point size{1, 1};
    if (area) {
        // Saved before the program is notified, so that an exception from its layout code still
        // puts the scroll values back.
        state.area = area;
        state.info = area->info;
        area->printSize = {};
        // The receiver answers by filling printSize, which was cleared just before so that an
        // earlier job's size is not taken for the answer.
        area->Notify(kNfyPrintLayout);
        size = area->printSize.x > 0 ? area->printSize : Point{1, 1};
    } else if (source) {
        size = {std::max<std::int16_t>(1, source->box.w), std::max<std::int16_t>(1, source->box.h)};
    }

    const double printableW = std::max(1.0, page.PageWidth() - page.left - page.right);
    const double printableH = std::max(1.0, page.PageHeight() - page.top - page.bottom);
    double sx = page.scaleX > 0 ? page.scaleX : 1, sy = page.scaleY > 0 ? page.scaleY : 1;
    // Fitting overrides the stored scales. The smaller ratio keeps both directions on one page,
    // and it also enlarges a source smaller than the page.
    if (page.fitToPage) sx = sy = std::min(printableW / size.x, printableH / size.y);
    // Whole pixels per page, at least one.
    const int pageW = std::max(1, static_cast<int>(std::floor(printableW / sx + 1e-9)));
    const int pageH = std::max(1, static_cast<int>(std::floor(printableH / sy + 1e-9)));
    // Rounds up. A source 1000 wide on pages of 523 gives (1000 + 522) / 523 = 2 columns.
    const int across = (size.x + pageW - 1) / pageW, down = (size.y + pageH - 1) / pageH;

    cairo_surface_t* pdf =
        cairo_pdf_surface_create_for_stream(&PdfFile::Write, &file, page.PageWidth(), page.PageHeight());
    // Releases the surface when an exception leaves the page loop. After a normal finish the
    // destroy only drops the reference.
    struct Destroy {
        cairo_surface_t* s;
        ~Destroy() { cairo_surface_destroy(s); }
    } destroy{pdf};
    const Rect part = area ? area->PartRect(1) : Rect{};
    int pages = 0;
    // Pages run left to right, then down.
    for (int row = 0; row < down; ++row) {
        for (int col = 0; col < across; ++col) {
            const int x = col * pageW, y = row * pageH;
            // The last column and row hold just the remainder: with 523 per page and a width of
            // 1000, the second column is 477 wide.
            const int w = std::min(pageW, size.x - x), h = std::min(pageH, size.y - y);
            PortTarget target;
            target.surface = pdf;
            target.visible = {0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
            target.deviceX = page.left;
            target.deviceY = page.top;
            target.scaleX = sx;
            target.scaleY = sy;
            if (area) {
                // Part 1 as large as the page, scrolled to the page's place.
                target.originX = -part.x;
                target.originY = -part.y;
                area->printPart = {part.x, part.y, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
                area->info.scrollX = state.info.extentX + x;
                // Both scroll values are computed from the saved info, not from the area's current
                // one, so the offsets do not add up from page to page.
                area->info.scrollY = state.info.extentY + y;
                RedirectToPrint(area, &target);
                NotifyRecord record;
                record.part = 1;
                area->Notify(kNfyPrintPart, record);
            } else if (source) {
                // A plain widget does not scroll, so its drawing is shifted instead: the second
                // column of 523-pixel pages is drawn with an origin of -523.
                target.originX = -x;
                target.originY = -y;
                RedirectToPrint(source, &target);
                DrawTree(source);
            }
            // The target is local to this pass of the loop, so the redirection must end before it
            // goes out of scope.
            RedirectToPrint(nullptr, nullptr);
            cairo_surface_show_page(pdf);
            ++pages;
        }
    }
    // Finishing writes the rest of the PDF through Write, so errors can appear as late as here. It
    // must come before both the status check and Commit.
    cairo_surface_finish(pdf);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS || !file.error.empty()) {
        const std::string why = file.error.empty() ? cairo_status_to_string(cairo_surface_status(pdf)) : file.error;
        Raise(2, kPrintWriteFailed, 0, file.path, why);
    }
    if (!file.Commit()) Raise(2, kPrintWriteFailed, 0, file.path, file.error);
    return pages;
}

std::string SuggestedName(const PrintDoc& doc) {
    Window* window = doc.source ? doc.source->GetWindow() : nullptr;
    std::string name = window && !window->label.empty() ? window->label : "Untitled";
    // A slash in the window's label would be read as a folder: "Report/May" becomes
    // "Report-May.pdf".
    std::replace(name.begin(), name.end(), '/', '-');
    return name + ".pdf";
}

}  // namespace

PageSetting DefaultPageSetting() {
    PageSetting s;
    s.paper = 0;
    s.paperWidth = kPapers[0].width * kPointsPerMm;
    s.paperHeight = kPapers[0].height * kPointsPerMm;
    s.left = s.right = s.top = s.bottom = kDefaultMargin;
    return s;
}

// Makes a setting usable by Render from any record. An empty record stands for the current
// default, which is decoded by a single recursive call.
PageSetting DecodePageInfo(const PageInfoRecord& r) {
    if (IsEmpty(r)) return DecodePageInfo(DefaultRecord());
    PageSetting s;
    s.paper = Get<std::int32_t>(r, 0);
    s.landscape = Get<std::int32_t>(r, 4) != 0;
    s.fitToPage = Get<std::int32_t>(r, 8) != 0;
    s.paperWidth = Get<double>(r, 16);
    s.paperHeight = Get<double>(r, 24);
    s.left = Get<double>(r, 32);
    s.right = Get<double>(r, 40);
    s.top = Get<double>(r, 48);
    s.bottom = Get<double>(r, 56);
    s.scaleX = Get<double>(r, 72);
    s.scaleY = Get<double>(r, 80);
    // A record that makes no page (stored by hand, or damaged) prints on the
    // default paper rather than on nothing.
    const auto bad = [](double v) { return !std::isfinite(v) || v < 0; };
    // Paper and margins are replaced together, as margins meant for one paper may not suit
    // another. Orientation, fitting and scales are kept. Margins wider than the paper pass this
    // test; Render then works with a printable size of at least 1 point.
    if (bad(s.paperWidth) || bad(s.paperHeight) || s.paperWidth < 1 || s.paperHeight < 1 || bad(s.left) ||
        bad(s.right) || bad(s.top) || bad(s.bottom)) {
        const PageSetting d = DefaultPageSetting();
        s.paper = d.paper;
        s.paperWidth = d.paperWidth;
        s.paperHeight = d.paperHeight;
        s.left = s.right = s.top = s.bottom = kDefaultMargin;
    }
    if (!std::isfinite(s.scaleX) || s.scaleX <= 0) s.scaleX = 1;
    if (!std::isfinite(s.scaleY) || s.scaleY <= 0) s.scaleY = 1;
    return s;
}

// The offsets must match those in DecodePageInfo, since records may be stored by the program.
// Bytes 12 to 15 and 68 to 71 are not written and keep what the record held.
void EncodePageInfo(const PageSetting& s, PageInfoRecord& r) {
    Put<std::int32_t>(r, 0, s.paper);
    Put<std::int32_t>(r, 4, s.landscape ? 1 : 0);
    Put<std::int32_t>(r, 8, s.fitToPage ? 1 : 0);
    Put<double>(r, 16, s.paperWidth);
    Put<double>(r, 24, s.paperHeight);
    Put<double>(r, 32, s.left);
    Put<double>(r, 40, s.right);
    Put<double>(r, 48, s.top);
    Put<double>(r, 56, s.bottom);
    // Marks the record as filled; without it IsEmpty would make readers use the default instead.
    Put<std::int32_t>(r, 64, 1);
    Put<double>(r, 72, s.scaleX);
    Put<double>(r, 80, s.scaleY);
}

namespace detail {

void FailPrintWritesAfter(std::int64_t bytes) { FailWritesAfter() = bytes; }

}  // namespace detail
}  // namespace kit

using kit::PrintDoc;
using kit::PrintJob;

// The document gets a copy of the default record, so a later change of the default does not reach
// it. The caller releases it with PRINT_DocDispose.
PrintDoc* PRINT_DocNew() {
    auto* doc = new PrintDoc;
    doc->info = kit::DefaultRecord();
    return doc;
}

void PRINT_DocDispose(PrintDoc* doc) { delete doc; }

void PRINT_DocSetPageInfo(PrintDoc* doc, const kit::PageInfoRecord& record) {
    // An empty record resets the document to the default of this moment.
    if (doc) doc->info = kit::IsEmpty(record) ? kit::DefaultRecord() : record;
}

void PRINT_DocQueryPageInfo(PrintDoc* doc, kit::PageInfoRecord& record) {
    if (doc) record = doc->info;
}

void PRINT_DefSetPageInfo(const kit::PageInfoRecord& record) {
    if (!kit::IsEmpty(record)) kit::DefaultRecord() = record;
}

void PRINT_DefQueryPageInfo(kit::PageInfoRecord& record) { record = kit::DefaultRecord(); }

// Shows the page setup and answers 1 when the document's record was changed, 0 on a cancel or
// without a document. The record is written only after the entries were accepted.
int PRINT_DocDialog(PrintDoc* doc) {
    namespace d = kit::dialogs::detail;
    if (!doc) return 0;
    const kit::PageSetting setting = kit::DecodePageInfo(doc->info);
    const int width = 300, height = 230;
    const kit::Point screen = DSPLY_QueryExt();
    const kit::Rect box{static_cast<std::int16_t>((screen.x - width) / 2),
                        static_cast<std::int16_t>((screen.y - height) / 2), width, height};
    d::DialogBuilder builder("PageSetup", "Page Setup", box, {1, 0, false, {}});
    // Rows are 26 apart from 12 down: row 6 starts at 168 and ends at 190, just above the buttons
    // at 196.
    const auto row = [](int i) { return static_cast<std::int16_t>(12 + 26 * i); };
    const auto label = [&](int i, const std::string& name, const std::string& text) {
        builder.Area(name, text, {12, row(i), 130, 22});
    };
    const auto field = [&](int i, const std::string& name, const std::string& text) {
        return builder.Field(name, text, {150, row(i), 136, 22});
    };
    kit::SetUpFields f;
    label(0, "PaperLabel*TArea", "Paper:");
    f.paper = field(0, "Paper*TField", kit::PaperText(setting));
    auto check = kit::MakeWidget("button");
    check->resName = "Landscape*TButton";
    check->label = "Landscape";
    check->style = 1;
    check->value = setting.landscape ? 1 : 0;
    check->box = check->resBox = {150, row(1), 136, 22};
    f.landscape = builder.window->Add(std::move(check));
    label(2, "LeftLabel*TArea", "Left margin (mm):");
    f.left = field(2, "Left*TField", kit::Number(setting.left / kit::kPointsPerMm));
    label(3, "RightLabel*TArea", "Right margin (mm):");
    f.right = field(3, "Right*TField", kit::Number(setting.right / kit::kPointsPerMm));
    label(4, "TopLabel*TArea", "Top margin (mm):");
    f.top = field(4, "Top*TField", kit::Number(setting.top / kit::kPointsPerMm));
    label(5, "BottomLabel*TArea", "Bottom margin (mm):");
    f.bottom = field(5, "Bottom*TField", kit::Number(setting.bottom / kit::kPointsPerMm));
    label(6, "ScaleLabel*TArea", "Scale (%):");
    f.scale = field(6, "Scale*TField", kit::Number(setting.scaleX * 100));
    kit::Widget* cancel = builder.Button("Cancel*TButton", "Cancel", 0, {136, static_cast<std::int16_t>(height - 34), 72, 24});
    builder.Button("Ok*TButton", "OK", 1, {216, static_cast<std::int16_t>(height - 34), 72, 24});
    kit::Window* window = builder.window;
    d::SetTabOrder(window, {f.paper, f.landscape, f.left, f.right, f.top, f.bottom, f.scale});
    WGT_GainFocus(f.paper);

    try {
        // Without a script nobody can answer headless: the dialog is cancelled.
        if (d::Headless() && !kit::GetInputSupplier()) d::Click(window, cancel);
        std::optional<kit::PageSetting> chosen;
        while (!chosen) {
            // 1 is the result given to the OK button below the fields; any other result ends the
            // loop with nothing chosen. Entries that Read refuses beep and leave the dialog open
            // with the typed texts.
            if (d::Run(window) != 1) break;
            chosen = kit::Read(f, setting);
            if (!chosen) DSPLY_Beep();
        }
        d::Close(window);
        if (!chosen) return 0;
        kit::EncodePageInfo(*chosen, doc->info);
        return 1;
    } catch (...) {
        // The window is closed on an exception too, before it travels on to the caller.
        d::Close(window);
        throw;
    }
}

void PRINT_DocSetSourceWgtContents(PrintDoc* doc, kit::Widget* port) {
    if (doc) doc->source = port;
}

PrintJob* PRINT_JobNew(PrintDoc* doc) {
    if (!doc) return nullptr;
    auto* job = new PrintJob;
    job->doc = doc;
    return job;
}

// May be called before PRINT_JobProcess to learn whether the user cancelled. Asking again replaces
// the earlier path, and a cancel clears it.
int PRINT_JobDialog(PrintJob* job) {
    if (!job) return 0;
    FILEW_SearchPattern pattern;
    FILEW_ResetSearchPattern(&pattern);
    FILEW_SearchPatternAddFilter(&pattern, "PDF Files (*.pdf)", "*.pdf", "");
    job->asked = true;
    job->path = FILEW_GetFileName("Print to PDF file:", kit::SuggestedName(*job->doc), &pattern, FILEW_Save);
    return job->path ? 1 : 0;
}

// Settles the path without a dialog, so PRINT_JobProcess goes straight to rendering.
void PRINT_JobSetFile(PrintJob* job, const std::string& path) {
    if (!job) return;
    job->asked = true;
    job->path = path;
}

// Asks only if neither PRINT_JobDialog nor PRINT_JobSetFile ran before. The page count is stored
// after Render returns, so a cancelled or failed first run leaves it at 0.
void PRINT_JobProcess(PrintJob* job) {
    if (!job) return;
    if (!job->asked) PRINT_JobDialog(job);
    if (!job->path) return;
    job->pages = kit::Render(*job);
}

void PRINT_JobDispose(PrintJob* job) { delete job; }

int PRINT_JobGetPageCount(PrintJob* job) { return job ? job->pages : 0; }

bool PRINT_IsPrinting() { return kit::Printing(); }

void PRINT_WgtContents(kit::Widget* w) {
    if (!w) return;
    PrintDoc* doc = PRINT_DocNew();
    PRINT_DocSetSourceWgtContents(doc, w);
    PrintJob* job = PRINT_JobNew(doc);
    // Disposes of both objects even when rendering throws, the job first because it refers to the
    // document.
    struct Dispose {
        PrintDoc* doc;
        PrintJob* job;
        ~Dispose() {
            PRINT_JobDispose(job);
            PRINT_DocDispose(doc);
        }
    } dispose{doc, job};
    PRINT_JobProcess(job);
}
