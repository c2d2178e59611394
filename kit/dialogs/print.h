// PRINT_ printing: print documents with their page information, the page
// set-up dialog, and print jobs that render a widget's contents to a PDF
// file over as many pages as they need.
//
// Page information is a record of 128 bytes that the program stores as it
// is.  Lengths are in points (1/72 inch); every field is in the machine's
// byte order:
//   @0   int32   the paper: 0 A4, 1 Letter, 2 Legal, 3 A3, 4 A5, -1 a size of its own
//   @4   int32   1: landscape (the paper turned: width and height swap)
//   @8   int32   1: the contents are scaled to fit one page (the scales are then ignored)
//   @16  double  paper width, @24 paper height (upright)
//   @32  double  left margin, @40 right margin (taken off the width)
//   @48  double  top margin, @56 bottom margin (taken off the height)
//   @64  int32   1 in a filled record; a record of zeros stands for the default
//   @72  double  horizontal scale, @80 vertical scale: points per pixel
//   the other bytes are kept as given.
// The default record is A4 upright, margins of 36 points, scale 1; page
// set-up changes it (PRINT_DefSetPageInfo).
//
// The page set-up dialog "PageSetup" is a modal kit dialog with the fields
// "Paper*TField" (a paper name: A4, Letter, Legal, A3, A5, or "W x H" in
// millimetres), "Left*TField", "Right*TField", "Top*TField" and
// "Bottom*TField" (margins in millimetres), "Scale*TField" (per cent), the
// check box "Landscape*TButton" and the buttons "Ok*TButton" and
// "Cancel*TButton".  OK with a value that cannot be taken beeps and keeps
// the dialog open.  Headless it is driven by the script (KIT_SCRIPT or the
// test driver's), through those children; without a script it ends as
// cancelled.
//
// A job renders its document's source: a scroll area is told 177 (print
// layout; its default handling is SAREA_PrintCalcLayout (area, 0, 0)) and
// then, once per page, 176 with part 1 (print a part; default
// SAREA_PartPrintContents), which draws part 1 through 175 onto the page;
// any other widget draws itself and its children (109) onto the pages.  The
// contents are cut into pages across, then down.  While a job renders,
// PRINT_IsPrinting answers true.  The job's file dialog ("Print to PDF
// file:") names the PDF file; the file is written beside it first and put
// in place only when complete, so that a failed job leaves no file behind;
// a failure raises kit::Failure (severity 2, kPrintWriteFailed, the path as
// first argument and the reason as second).
#pragma once

#include "kit/objects/object.h"

#include <array>
#include <cstdint>
#include <string>

namespace kit {

using PageInfoRecord = std::array<std::uint8_t, 128>;

// The fields of a page information record.
struct PageSetting {
    std::int32_t paper = 0;
    bool landscape = false;
    bool fitToPage = false;
    double paperWidth = 0, paperHeight = 0;  // upright
    double left = 0, right = 0, top = 0, bottom = 0;
    double scaleX = 1, scaleY = 1;
    // The page as it lies (landscape turns it) and its printable part.
    double PageWidth() const { return landscape ? paperHeight : paperWidth; }
    double PageHeight() const { return landscape ? paperWidth : paperHeight; }
};

PageSetting DecodePageInfo(const PageInfoRecord& record);
// Writes the fields into the record, keeping its other bytes.
void EncodePageInfo(const PageSetting& setting, PageInfoRecord& record);
PageSetting DefaultPageSetting();

class PrintDoc;
class PrintJob;

inline constexpr int kPrintWriteFailed = -1204;
// Paper sizes in points.
inline constexpr double kPointsPerMm = 72.0 / 25.4;

}  // namespace kit

kit::PrintDoc* PRINT_DocNew();
void PRINT_DocDispose(kit::PrintDoc* doc);
void PRINT_DocSetPageInfo(kit::PrintDoc* doc, const kit::PageInfoRecord& record);
void PRINT_DocQueryPageInfo(kit::PrintDoc* doc, kit::PageInfoRecord& record);
void PRINT_DefSetPageInfo(const kit::PageInfoRecord& record);
void PRINT_DefQueryPageInfo(kit::PageInfoRecord& record);
// The page set-up dialog for the document; 0 when cancelled, 1 when the
// document took the dialog's page information.
int PRINT_DocDialog(kit::PrintDoc* doc);
// What the document prints: the contents of a drawing port (a widget).
void PRINT_DocSetSourceWgtContents(kit::PrintDoc* doc, kit::Widget* port);

kit::PrintJob* PRINT_JobNew(kit::PrintDoc* doc);
// Asks for the PDF file; 0 when cancelled.
int PRINT_JobDialog(kit::PrintJob* job);
// Names the PDF file without asking (a preview's file): the job then renders
// there and PRINT_JobProcess does not run the dialog.
void PRINT_JobSetFile(kit::PrintJob* job, const std::string& path);
// Renders the document's source into the file chosen by PRINT_JobDialog
// (which it runs first when it has not run); nothing when cancelled.
void PRINT_JobProcess(kit::PrintJob* job);
void PRINT_JobDispose(kit::PrintJob* job);
// The number of pages the last job rendered.
int PRINT_JobGetPageCount(kit::PrintJob* job);
bool PRINT_IsPrinting();
// Prints one widget's contents with the default page information.
void PRINT_WgtContents(kit::Widget* w);

