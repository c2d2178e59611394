/*
 * Builds the text of an ArcView project (.apr) or an ArcExplorer project (.aep) from a list of
 * layers and writes it to disk. Both texts take the items that pass IsExported, in reverse order,
 * and name them by SetNameOf. The ArcView project carries two scripts: the start-up script, made
 * from the layers, loads their shapefiles and then runs the fixed legend script by its name. The
 * text functions get folder, file name and date as arguments; the clock and the disk come in with
 * the two Write functions at the end.
 */
#include "plugins/polyport/ArcProjectFiles.h"

#include "plugins/polyport/SetNames.h"

#include "kit/core/err.h"
#include "kit/files/file.h"
#include "kit/files/fmgr.h"

#include <charconv>
#include <cstdio>

namespace arcproject {

namespace {

// Ends the lines of both project files on every platform. Inside the scripts a line ends with \n
// instead, so the two must not be mixed up.
constexpr char kEol[] = "\r\n";
constexpr char kCreator[] = "\"Velmo SHP I/O PIE\"";

// The legend script of the ArcView project, line by line, as the file holds
// it (double quotes already written \").
constexpr const char* kSetLegend[] = {
    R"(theView = av.FindDoc(\"View\"))",
    R"(if (Nil=theView) then)",
    R"(  MsgBox.Info( \"Can't find 'View'\", \"Note\" ))",
    R"(  exit)",
    R"(end)",
    "",
    R"(' reset color ramp index)",
    R"(colorRampIndex = 0)",
    "",
    R"(for each aTheme in theView.GetThemes)",
    "",
    R"(  ' test that theme is a polygon theme)",
    "",
    R"(  if (aTheme.GetFeatureSymbol(0).GetType=#SYMBOL_FILL) then)",
    "",
    R"(    ' test that this is not en empty layer)",
    "",
    R"(    theVTab = aTheme.GetFTab)",
    R"(    fields = theVTab.GetFields)",
    R"(    if ((fields.Count=2) And (fields.Get(1).GetAlias=\"Id\")) then)",
    R"(      aBitMap = BitMap.Make(theVTab.GetNumRecords))",
    R"(      theVTab.Query(\"([Id]<>0)\", aBitmap, #VTAB_SELTYPE_NEW))",
    R"(      if (aBitMap.Count=0) then)",
    R"(        continue)",
    R"(      end)",
    R"(    end)",
    "",
    R"(    theLegend = aTheme.GetLegend)",
    "",
    R"(    ' search value field)",
    "",
    R"(    theField=Nil)",
    R"(    for each aField in aTheme.GetFTab.GetFields)",
    R"(      if (aField.IsTypeNumber And (Nil=theField)) then)",
    R"(        theField=aField)",
    R"(      end)",
    R"(    end)",
    "",
    R"(    ' set the legend type)",
    "",
    R"(    if ((Nil=theField).Not) then)",
    R"(      fieldName = theField.GetAlias)",
    "",
    R"(      theLegend.SetLegendType(#LEGEND_TYPE_COLOR))",
    R"(      theLegend.Area(aTheme, fieldName, 10))",
    "",
    R"(      'calc color ramp)",
    "",
    R"(      theColorRamp = SymbolList.GetPreDefined(#SYMLIST_TYPE_COLORRAMP).Get(colorRampIndex))",
    R"(      theLegend.GetSymbols.RampSavedColors(theColorRamp))",
    "",
    R"(      ' update color ramp index)",
    "",
    R"(      colorRampIndex = colorRampIndex+1)",
    R"(      if (colorRampIndex>=SymbolList.GetPreDefined(#SYMLIST_TYPE_COLORRAMP).Count) then)",
    R"(        colorRampIndex = 0)",
    R"(      end)",
    "",
    R"(      aTheme.UpdateLegend)",
    R"(    end)",
    R"(  end)",
    "",
    R"(end)",
};
// A comma left out between two literals would join them into one line without an error; the fixed
// count catches that at compile time.
static_assert(std::size(kSetLegend) == 63);

// A script as the value of a "Source" field: between double quotes, each
// line ended by the two characters \n but the last when `lastEnded` is off.
// The lines already hold their double quotes as \".
std::string SourceValue(const std::vector<std::string>& lines, bool lastEnded) {
    // The lines a and b give "a\nb" with lastEnded off and "a\nb\n" with it on, where \n is a
    // backslash and an n. The value thus stays on one line of the project file.
    std::string value = "\"";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        value += lines[i];
        if (i + 1 < lines.size() || lastEnded) value += "\\n";
    }
    return value + "\"";
}

bool IsExported(const LayerExportItem& item) { return !item.IsGroup() && item.state != SelectionState::kNone; }

// The pointers lead into `items`, so the result holds only while that list lives and is not
// changed. The order of the list is kept.
std::vector<const LayerExportItem*> Exported(const std::vector<LayerExportItem>& items) {
    std::vector<const LayerExportItem*> out;
    for (const LayerExportItem& item : items) {
        if (IsExported(item)) out.push_back(&item);
    }
    return out;
}

// A script line as the project file holds it: double quotes and
// backslashes escaped.
std::string InFile(const std::string& scriptText) {
    std::string out;
    for (char c : scriptText) {
        // av.ClearMsg stays as it is, while FindDoc("view") becomes FindDoc(\"view\"). A quote
        // that ScriptLiteral has already made \" becomes \\\", so reading the field back gives the
        // script's own escape again.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Fields go in a list and not a map because their order is kept and a name may come more than
// once, as "Doc" and "Buttons" do. The value is written as it stands, so a text must already have
// its quotes.
struct Field {
    const char* name;
    std::string value;
};

// Collects the objects in the order of the calls. Each is "(Kind.number", one tabbed "name: value"
// line per field, ")" and an empty line. The numbers are how objects refer to one another; nothing
// here checks that they are unique or that a reference has a target.
class AprWriter {
public:
    void Object(const char* kind, int number, const std::vector<Field>& fields) {
        text_ += "(" + std::string(kind) + "." + std::to_string(number) + kEol;
        for (const Field& f : fields) text_ += "\t" + std::string(f.name) + ":\t" + f.value + kEol;
        text_ += std::string(")") + kEol + kEol;
    }
    std::string Finish() { return text_ + kEol; }

private:
    // Set with the member, so that the version line stands before the first object.
    std::string text_ = std::string("/3.0") + kEol;
};

// Adds the quotes but escapes nothing: a text that may hold quotes or backslashes goes through
// InFile first.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Writes the text whole or not at all: into a hidden file beside the file
// the name stands for (where a symbolic link points, the link kept), which
// takes that file's place once it is on disk.  False, the old file as it
// was, when it cannot be written.
bool WriteText(const std::string& path, const std::string& text) {
    std::string target;
    if (!FMGR_FollowLinks(path, &target)) return false;
    // The folder of the link's target, not of the link: a rename replaces a file in one step only
    // within one file system.
    const std::string folder = setnames::FolderOf(target);
    // For map.apr the prefix is ".map.apr.". Clearing old temporaries and making the new one both
    // use it, so they must keep the same prefix.
    const std::string prefix = "." + setnames::FileNameOf(target) + ".";
    FILE_File* file = FILE_New();
    std::string temporary;
    const bool written = kit::CatchFrame([&] {
        FILE_RemoveUnheldUnique(folder, prefix);
        FILE_CreateUnique(file, folder, prefix, 0666);
        // Noted as soon as the file exists and kept outside the frame, so that the file can be
        // removed if a later step fails. An empty name means there is nothing to remove.
        temporary = FILE_GetSpecName(file);
        // The new file keeps the old one's permissions.
        if (FMGR_NodeInfo old; FMGR_QueryNodeInfo(target, &old)) FILE_SetPermissions(file, old.permissions);
        FILE_WriteNBytes(file, text.data(), text.size());
        // The data must be on disk before the rename. Otherwise a crash could leave the target's
        // name on a file whose contents never arrived.
        FILE_Sync(file);
        FILE_Close(file);
    });
    // Runs whether the frame succeeded or not, so the file object is released on both paths.
    FILE_Dispose(file);
    if (written && FMGR_Rename(temporary, target)) return true;
    // Reached after a failed write and after a failed rename alike; in both cases the target still
    // has its old contents.
    if (!temporary.empty()) std::remove(temporary.c_str());
    return false;
}

}  // namespace

// A set name that was given is used unchanged, spaces included. Only a name taken from the label
// has its spaces replaced, so "Land use" becomes "Land_use".
std::string SetNameOf(const LayerExportItem& item) {
    if (!item.setName.empty()) return item.setName;
    std::string name = item.label;
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return name;
}

// Gives the layout of the C function asctime without its line end, such as "Thu Jan  1 00:00:00
// 1970". The names come from tables because those of strftime change with the locale.
std::string AscTime(const std::tm& t) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    // Adding the length after the first remainder keeps the index inside the table for negative
    // numbers as well: -1 % 7 is -1, then 6, which is "Sat". The day takes three places, which
    // include the space before it.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[(t.tm_wday % 7 + 7) % 7],
                  kMonths[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return text;
}

std::string LocalAscTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's struct, whereas localtime answers with a shared buffer that another
    // thread may overwrite.
    localtime_r(&now, &local);
    return AscTime(local);
}

std::string FormatG(double value) {
    char text[64];
    // Formats as %g does in the C locale: 0.5 gives "0.5" and 1234567 gives "1.23457e+06". The
    // decimal sign is a point whatever the locale, which printf does not promise. No terminating
    // zero is written, so the string is made from the end pointer.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::string ScriptLiteral(const std::string& name) {
    std::string out;
    for (char c : name) {
        // A line break inside a name would cut the script line in two, because ArcViewProjectText
        // later splits the script at each \n. It becomes a space; \r\n becomes two.
        if (c == '\r' || c == '\n') {
            out += ' ';
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Returns plain script text with \n after every line, the last included. Names are escaped for the
// script's own string literals only; escaping for the project file is the caller's step.
std::string StartupScript(const std::vector<LayerExportItem>& items) {
    const std::vector<const LayerExportItem*> exported = Exported(items);
    const auto n = static_cast<long long>(exported.size());
    std::vector<std::string> script = {"theView = av.FindDoc(\"view\")", "if (nil=theView) then",
                                       "  MsgBox.Info( \"Can't find 'view'\", \"Note\" )", "  exit", "end", ""};
    long long k = 0;
    // Goes from the last item to the first, so the first item of the list is added to the view
    // last. k counts in loading order, not list order.
    for (auto it = exported.rbegin(); it != exported.rend(); ++it, ++k) {
        const LayerExportItem& item = **it;
        const std::string label = ScriptLiteral(SetNameOf(item));
        // Three layers report 0, 33 and 66; the closing lines then set 100. Without layers the
        // loop does not run, so n is never a zero divisor.
        script.push_back("av.SetStatus(" + std::to_string(100 * k / n) + ")");
        script.push_back("av.ShowMsg(\"Loading " + label + ".shp\")");
        script.push_back("");
        script.push_back("aSrcName = SrcName.Make(\"" + label + ".shp\")");
        script.push_back("if (nil=aSrcName) then");
        script.push_back("  MsgBox.Info( \"Can't find " + label + "\", \"Note\" )");
        script.push_back("else");
        script.push_back("  aTheme = Theme.Make(aSrcName)");
        script.push_back("  ");
        // Only a feature theme has an FTab, so the aliases are set inside this test.
        script.push_back("  if (aTheme.GetClass.GetClassName=\"FTheme\") then");
        script.push_back("    aVTab = aTheme.GetFTab");
        // Starts at 1 because field 0 of a shapefile's table is the shape itself. Only selected
        // parameters advance it: with A and C selected and B not, A names field 1 and C field 2.
        // The shapefile must therefore hold its fields in this same order.
        int field = 1;
        for (const ExportParameter& p : item.parameters) {
            if (p.selected == 0) continue;
            script.push_back("    aVTab.GetFields.Get(" + std::to_string(field++) + ").SetAlias(\"" +
                             ScriptLiteral(p.name) + "\")");
        }
        script.push_back("  end");
        script.push_back("  ");
        script.push_back("  theView.AddTheme(aTheme)");
        script.push_back("  aTheme.SetVisible(true)");
        script.push_back("end");
        script.push_back("");
    }
    // The legends are set after all themes are in the view, since SetLegend goes through the
    // themes it finds there. SetStartup with an empty name then takes the start-up script out of
    // the project, so that a project saved afterwards does not load the layers again.
    for (const char* line : {"av.SetStatus(100)", "av.ShowMsg(\"Setting legends\")", "",
                             "av.Run(\"SetLegend\", Script.The)", "", "theView.GetWin.Maximize",
                             "av.Run(\"View.ZoomFullExtent\", Script.The)", "av.GetProject.SetStartup(\"\")", "",
                             "av.ClearStatus", "av.ClearMsg"}) {
        script.push_back(line);
    }
    std::string text;
    for (const std::string& line : script) text += line + "\n";
    return text;
}

std::string ArcViewProjectText(const std::string& fileName, const std::vector<LayerExportItem>& items,
                               const std::string& date) {
    const std::string when = Quoted(date);
    // These lines are already escaped in the table and must not go through InFile, which would
    // double their backslashes.
    std::vector<std::string> legend(std::begin(kSetLegend), std::end(kSetLegend));
    // The start-up script is escaped as a whole: its own quotes and those
    // the names brought in as \", so that no name ends the field.
    std::vector<std::string> startup;
    {
        const std::string script = StartupScript(items);
        std::size_t from = 0;
        // Takes the part before each \n as a line. Text after the last \n would be dropped, but
        // StartupScript ends every line with one, so nothing is lost.
        for (std::size_t at = script.find('\n'); at != std::string::npos; at = script.find('\n', from)) {
            startup.push_back(InFile(script.substr(from, at - from)));
            from = at + 1;
        }
    }
    AprWriter apr;
    apr.Object("ODB", 1, {{"FirstRootClassName", "\"Project\""}, {"Roots", "2"}, {"Version", "30"}});
    // Bare numbers such as those of Win, Doc and Scripts name other objects of this file, so an
    // object that gets a new number needs every reference to it changed too. Doc lists the two
    // scripts, 5 and 8, and the view, 11, which is also the active document.
    apr.Object("Project", 2,
               {{"Name", Quoted(InFile(fileName) + ".apr")},
                {"Creator", kCreator},
                {"CreationDate", when},
                {"Comments", "\"This project was created by Velmo SHP I/O PIE\""},
                {"GUIName", "\"Project\""},
                {"Win", "3"},
                {"CSMgr", "4"},
                {"VisGUIWidth", "70"},
                {"Doc", "5"},
                {"Doc", "8"},
                {"Doc", "11"},
                {"ActiveDoc", "11"},
                {"Buttons", "21"},
                {"Buttons", "22"},
                {"Buttons", "23"},
                {"Scripts", "24"},
                {"WorkDir", "781"},
                {"StartUp", "\"Startup\""},
                {"SelColor", "782"},
                {"GUINames", "783"},
                {"GUINames", "784"},
                {"GUINames", "785"},
                {"GUINames", "786"},
                {"GUINames", "787"},
                {"GUINames", "788"},
                {"GUINames", "789"}});
    apr.Object("DocWin", 3, {{"Owner", "2"}, {"Open", "1"}, {"X", "28"}, {"Y", "20"}, {"W", "205"}, {"H", "300"}});
    // An object without fields is still written, because the project refers to it by its number.
    apr.Object("CSMgr", 4, {});
    // The start-up script runs this one by the name "SetLegend", so the two must agree.
    apr.Object("SEd", 5,
               {{"Name", "\"SetLegend\""},
                {"CreationDate", when},
                {"GUIName", "\"Script\""},
                {"Win", "6"},
                {"CSMgr", "7"},
                {"Source", SourceValue(legend, false)}});
    apr.Object("DocWin", 6, {{"Owner", "5"}, {"X", "180"}, {"Y", "59"}, {"W", "363"}, {"H", "246"}});
    apr.Object("CSMgr", 7, {});
    // The project's StartUp field finds this script by its name. Its source ends with a line end,
    // unlike that of the legend script.
    apr.Object("SEd", 8,
               {{"Name", "\"Startup\""},
                {"Creator", kCreator},
                {"CreationDate", when},
                {"GUIName", "\"Script\""},
                {"Win", "6"},
                {"CSMgr", "7"},
                {"Source", SourceValue(startup, true)},
                {"FontSize", "1"}});
    apr.Object("DocWin", 9, {{"Owner", "8"}, {"X", "180"}, {"Y", "59"}, {"W", "363"}, {"H", "246"}});
    apr.Object("CSMgr", 10, {});
    // The start-up script looks this document up by name and adds the themes to it, so it must be
    // in the project before any layer is loaded.
    apr.Object("View", 11,
               {{"Name", "\"View\""},
                {"CreationDate", when},
                {"GUIName", "\"View\""},
                {"Win", "12"},
                {"CSMgr", "13"},
                {"Graphics", "14"},
                {"Dpy", "15"},
                {"TOCWidth", "150"}});
    apr.Object("DocWin", 12, {{"Owner", "11"}, {"Open", "1"}, {"X", "147"}, {"Y", "62"}, {"W", "478"}, {"H", "282"}});
    apr.Object("CSMgr", 13, {});
    apr.Object("GList", 14, {{"Dpy", "15"}, {"FormatNumb", "20"}});
    apr.Object("MapDpy", 15,
               {{"Top", "1.00000000000000"},
                {"Right", "1.00000000000000"},
                {"Scale", "16"},
                {"FrameTop", "2.79166666666667"},
                {"FrameRight", "3.23958333333333"},
                {"PageDpy", "17"},
                {"FitToPage", "1"},
                {"MouseLoc", "19"}});
    apr.Object("Numb", 16, {{"N", "0.00003551699445"}});
    apr.Object("PageDpy", 17,
               {{"Top", "2.79166666666667"},
                {"Right", "3.23958333333333"},
                {"ReportUnits", "1"},
                {"Units", "1"},
                {"Scale", "18"},
                {"ZoomRight", "3.23958333333333"},
                {"ZoomTop", "2.79166666666667"},
                {"GridSpacingX", "0.25000000000000"},
                {"GridSpacingY", "0.25000000000000"}});
    apr.Object("Numb", 18, {{"N", "96.00000000000000"}});
    apr.Object("PointD", 19, {});
    apr.Object("Numb", 20, {});
    apr.Object("LButn", 21,
               {{"HelpTopic", "\"New_button\""},
                {"Update", "\"Doc.NewUpdate\""},
                {"Label", "\"&New\""},
                {"Click", "\"View.New\""}});
    apr.Object("LButn", 22,
               {{"HelpTopic", "\"Open_button\""},
                {"Update", "\"Doc.OpenUpdate\""},
                {"Label", "\"&Open\""},
                {"Click", "\"Doc.Open\""}});
    apr.Object("LButn", 23,
               {{"Disabled", "1"},
                {"HelpTopic", "\"Print_button\""},
                {"Update", "\"Doc.ActionUpdate\""},
                {"Label", "\"P&rint\""},
                {"Click", "\"Doc.Action\""}});
    apr.Object("NameDict", 24, {});
    apr.Object("FN", 781, {{"Path", "\"$HOME\""}});
    apr.Object("TClr", 782, {{"Red", "0xffff"}, {"Green", "0xffff"}});
    // The seven names take the numbers 783 to 789, which are the GUINames of the project object. A
    // name added or taken out here needs the same change there.
    int number = 783;
    for (const char* name : {"View", "Table", "Chart", "Layout", "Script", "Project", "Appl"}) {
        apr.Object("AVStr", number++, {{"S", Quoted(name)}});
    }
    return apr.Finish();
}

std::string ArcExplorerProjectText(const std::string& folder, const std::vector<LayerExportItem>& items) {
    const std::vector<const LayerExportItem*> exported = Exported(items);
    Extent extent;
    // Only exported layers widen the extent; groups and items that are not selected leave it
    // alone.
    for (const LayerExportItem* item : exported) extent.Union(item->extent);
    // A name in a line of its own: no line breaks.
    auto oneLine = [](std::string text) {
        for (char& c : text) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        return text;
    };
    std::string workspace = oneLine(folder);
    // "/maps" and "/maps/" both give "/maps/".
    if (workspace.empty() || workspace.back() != '/') workspace += '/';

    std::string text;
    auto line = [&text](const std::string& l) { text += l + kEol; };
    for (const char* l : {"[ARCEXPLORER]", "VERSION=1.1.488", "DISPLAYOVERVIEW=0", "DISPLAYSCALEBAR=0",
                          "DISPLAYEXPLORER=1", "[MAP]"}) {
        line(l);
    }
    // The upper y comes before the lower one: x from 0 to 10 and y from 5 to 20 give
    // "EXTENT=0^10^20^5".
    line("EXTENT=" + FormatG(extent.xmin) + "^" + FormatG(extent.xmax) + "^" + FormatG(extent.ymax) + "^" +
         FormatG(extent.ymin));
    for (const char* l : {"BACKCOLOR=16777215", "BORDERSTYLE=0", "CANCELACTION=1", "SCROLLBARS=False", "3D=1"}) {
        line(l);
    }
    line("LAYERCOUNT=" + std::to_string(exported.size()));
    for (const char* l : {"MAPUNITS=0", "SCREENUNITS=1", "SCALEBARUNITS=3", "SELECTCOLOR=65535"}) line(l);
    // Counted down before each use, so a section's number is the layer's place in the exported
    // list. With three layers the last one is written first, as MAPLAYER2, and the first one last,
    // as MAPLAYER0.
    std::size_t number = exported.size();
    for (auto it = exported.rbegin(); it != exported.rend(); ++it) {
        const std::string name = oneLine(SetNameOf(**it));
        line("[MAPLAYER" + std::to_string(--number) + "]");
        line("WORKSPACE=" + workspace);
        line("BASE=0^" + name + ".SHP^" + name);
        line("VISIBLE=1");
    }
    for (const char* l : {"[SCALEBAR]", "MAPUNITS=0", "SCREENUNITS=1", "SCALEUNITS=3", "[AEWEB]", "AEWEBCOUNT=0"}) {
        line(l);
    }
    return text;
}

// The path comes without an extension. ".apr" is added here for the file and again in
// ArcViewProjectText for the project's name. A date that is passed in makes the text repeatable;
// null takes the present local time.
bool WriteArcViewProject(const std::string& path, const std::vector<LayerExportItem>& items,
                         const std::string* date) {
    const std::string when = date != nullptr ? *date : LocalAscTime();
    return WriteText(path + ".apr", ArcViewProjectText(setnames::FileNameOf(path), items, when));
}

// The folder of the path becomes the workspace of every layer, so the shapefiles are expected
// beside the project file.
bool WriteArcExplorerProject(const std::string& path, const std::vector<LayerExportItem>& items) {
    return WriteText(path + ".aep", ArcExplorerProjectText(setnames::FolderOf(path), items));
}

}  // namespace arcproject
