// A tour of the screen toolkit and the DOS and BIOS services: each entry of
// the menu calls one family of routines with the arguments it shows, then
// shows what they gave back. It is written on the public routines only, as
// any program on this toolkit would be.
#include "app/tour.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/banner.h"
#include "app/message_line.h"
#include "biosutil/dos_paths.h"
#include "biosutil/file_attributes.h"
#include "biosutil/machine_info.h"
#include "bits/bit_strings.h"
#include "platform/core/pc_colours.h"
#include "platform/program/console.h"
#include "platform/program/interrupts.h"
#include "screen/check_list.h"
#include "screen/choice_bar.h"
#include "screen/edit_line.h"
#include "screen/frames.h"
#include "screen/marquee.h"
#include "screen/screen_copy.h"
#include "screen/screen_writer.h"
#include "screen/tag_list.h"
#include "screen/viewer/text_file_view.h"

namespace mopkit {

namespace {

// A line of the page at column 3: what was called in grey, what came back in yellow.
void Say(int16_t row, const std::string& text, int16_t colour = kGrey) {
  int16_t column = 3;
  ShowText(row, column, colour, kBlack, text);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The mask drops the sign extension of a negative 16-bit value, so -28672 prints as 9000h and the
// text never outgrows the buffer.
std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", value & 0xFFFF);
  return text;
}

// A page of its own for an entry, with its name under the title bar.
void BeginPage(const std::string& name) {
  BeginScreen();
  ShowMessage(3, name);
}

// Holds the page until a key is pressed. The entry then returns to the loop in RunTour, which at
// once begins a new screen, so results not held here would be lost to the reader.
void BackToMenu() {
  ShowMessage(24, "Press any key for the menu.");
  WaitKey();
}

// Runs EditLine twice to show what the sign of the width does: a positive width opens a blank
// field, a negative one opens the field with the text passed in.
void LineEditor() {
  BeginPage("The line editor");
  Say(20, "Ins switches insert and overwrite; Ctrl+Left and Ctrl+Right move by words;");
  Say(21, "Ctrl+T deletes a word, Ctrl+D the rest of the line, Esc blanks the field.");
  Say(5, "EditLine(row 8, column 0, width 30, prompt \"Your name:\"): a blank field");
  int16_t column = 0;
  int16_t width = 30;
  // A marker that should not appear in the field; if it did, the positive width would not have
  // blanked it.
  std::string text = "not shown: the width is positive";
  EditLine(8, column, width, kBrightWhite, kBlue, "Your name:", text);
  Say(10,
      "text " + Quoted(text) + ", column " + std::to_string(column) + ", width " +
          std::to_string(width),
      kYellow);

  Say(13, "EditLine(row 16, column 5, width -40, no prompt): the field starts with a text");
  // All three variables are set anew, because the first call worked on them and its results must
  // not leak into the second.
  column = 5;
  width = -40;
  text = "Edit this text, then press Enter";
  EditLine(16, column, width, kBrightWhite, kBlue, "", text);
  Say(18,
      "text " + Quoted(text) + ", column " + std::to_string(column) + ", width " +
          std::to_string(width),
      kYellow);
  BackToMenu();
}

void CheckBoxes() {
  BeginPage("The check box and the check list");
  Say(5, "CheckBox(row 7, column 0, label \"Type a letter or a digit\")");
  int16_t column = 0;
  std::string mark;
  CheckBox(7, column, kBrightWhite, kBlue, "Type a letter or a digit", mark);
  Say(9, "mark " + Quoted(mark) + ", column " + std::to_string(column), kYellow);

  Say(11, "CheckList(top 13, left 20, letter mode, valid keys \"YN\")");
  const std::vector<std::string> lines = {"A question", "You have just typed into a check box.",
                                          "Was it clear what to do?  (Y/N)"};
  int16_t result = 0;
  // The 2 is the last index of lines: element 0 is the heading, so two lines stand below it.
  CheckList(13, 20, 1, 1, kBrightWhite, kGrey, kBlack, 2, lines, "YN", result);
  // Y is the first of the valid keys "YN" and is read as result 1; any other value is shown as N.
  Say(20, "result " + std::to_string(result) + (result == 1 ? " (Y)" : " (N)"), kYellow);
  BackToMenu();
}

// Asks for a name and a mode on one page, gives the viewer a fresh screen, then begins the page
// again for the results. Name and mode are written out once more there because the prompts are
// gone by then.
void TextViewer() {
  BeginPage("The text viewer");
  Say(5, "The file to show, as a DOS name (a path of the current drive):");
  Say(14, "Manual: Up, Down, PgUp, PgDn, Home, End, and Esc to close.");
  Say(15, "Auto-1 and Auto-2 scroll a line a second (Space pauses); at the end Auto-1");
  Say(16, "waits for a key and Auto-2 closes by itself two seconds later.");
  int16_t found = 0;
  FileExists("README.MD", found);
  int16_t column = 3;
  // The field offers README.MD only if that file exists: the width is then -60, which keeps the
  // text. Otherwise it is 60 and the field starts blank, although name is set in both cases.
  int16_t width = found != 0 ? int16_t{-60} : int16_t{60};
  std::string name = "README.MD";
  EditLine(7, column, width, kBrightWhite, kBlue, "File:", name);

  int16_t choice = 0;
  ChoiceBar(10, 3, 1, kBrightWhite, kGrey, kBlack, "Manual Auto-1 Auto-2", "How to show it",
            choice);
  // The bar counts from 1 and the viewer's modes from 0: choices 1, 2 and 3 become modes 0, 1 and
  // 2.
  const int16_t mode = choice == 1 ? int16_t{0} : static_cast<int16_t>(choice - 1);

  BeginScreen();
  int16_t count = 0;
  int16_t visible = 19;
  ViewTextFile(name, 500, 2, 2, kBrightWhite, kGrey, kBlue, 1, count, visible, 72, " " + name + " ",
               mode);
  BeginPage("The text viewer");
  Say(5, "ViewTextFile(name, capacity 500, top 2, left 2, visible 19, width 72, mode " +
             std::to_string(mode) + ")");
  Say(6, "name " + Quoted(name));
  std::string what = "count " + std::to_string(count) + ", visible " + std::to_string(visible);
  // The sign of count tells the outcome: 0 means nothing was shown, a negative count means the
  // file has more lines than were taken, and a positive one needs no remark.
  if (count == 0) what += ": no such file, or an empty one; nothing was shown";
  if (count < 0) what += ": more lines than that; the last row shows asterisks";
  Say(8, what, kYellow);
  BackToMenu();
}

void ScrollingMessage() {
  // The blanks at both ends keep the last word apart from the first when the text turns round.
  const std::string text = " Offline mail, read at your own pace, wherever you are ...  ";
  BeginPage("The scrolling message");
  Say(5, "Marquee(row 12, column 0, the text below) turns it until a key is pressed:");
  Say(6, Quoted(text));
  int16_t column = 0;
  Marquee(12, column, kYellow, kBlue, text);
  Say(15, "column " + std::to_string(column) + " (0 stands for the middle, 40)", kYellow);
  BackToMenu();
}

// Starts from the menu's own picture, which comes back as it was. The menu
// then starts again with its bar on the first line, so the restored picture
// waits for a key of its own.
void SaveAndRestore() {
  // The 2,000 cells are the 25 rows of 80 columns of the text screen. Without a buffer the entry
  // explains itself on a page of its own and leaves before anything is saved or drawn.
  std::optional<ScreenBuffer> buffer = ScreenBuffer::Allocate(2000);
  if (!buffer) {
    BeginPage("Saving the screen");
    Say(5, "No memory is left for a buffer of the screen's 2,000 cells.", kYellow);
    BackToMenu();
    return;
  }
  // Must come before DrawBox, or the box would be part of the saved picture and RestoreScreen
  // would bring it back too. For the same reason no page is begun on this path.
  SaveScreen(*buffer);
  DrawBox(9, 12, 16, 68, 5, kBrightWhite, kRed, " SaveScreen ");
  int16_t column = 0;
  ShowText(11, column, kBrightWhite, kRed, "The screen's 2,000 cells are saved in a buffer.");
  // Set to 0 again before each line, so that it is centred whatever ShowText left in the variable.
  column = 0;
  ShowText(13, column, kBrightWhite, kRed, "Press a key: RestoreScreen brings them back,");
  column = 0;
  ShowText(14, column, kBrightWhite, kRed, "and the next key goes on with the menu.");
  WaitKey();
  RestoreScreen(*buffer);
  WaitKey();
}

// Status 0 is the one value taken as ready; with any other the page only explains how to get a
// printer, and PrintScreen is not called.
void PrintingTheScreen() {
  int16_t status = 0;
  PrinterStatus(1, status);
  BeginPage("Printing the screen");
  Say(5, "PrinterStatus(1) gives " + Hex(status));
  if (status == 0) {
    // Written before PrintScreen, so this line is on the printed page; the outcome on row 8 comes
    // after it and is not.
    Say(7, "The printer is ready: PrintScreen() prints this page to it.", kYellow);
    PrintScreen();
    // PrintScreen hands nothing back here, so the printer is asked again, and a status that is no
    // longer 0 counts as a failed print.
    PrinterStatus(1, status);
    if (status == 0) {
      Say(8, "Printed (the file given with --lpt1 holds it now).", kYellow);
    } else {
      Say(8, "Not printed: PrinterStatus(1) now gives " + Hex(status) + ", an I/O error.", kYellow);
    }
  } else {
    Say(7, "No printer is ready, so nothing is printed: start the tour with --lpt1 FILE", kYellow);
    Say(8, "to give the machine a printer that writes to FILE.", kYellow);
  }
  BackToMenu();
}

// Gathers every value into locals first, then formats them all as one list. GetCurrentDrive has to
// run before DriveType, DiskSpace and DiskAllocation, which all take the drive it found.
void MachineInformation() {
  BeginPage("Machine information");
  std::string version;
  DosVersion(version);
  std::string drive;
  GetCurrentDrive(drive);
  std::string directory;
  GetCurrentDir(directory);
  std::string description;
  int16_t media = -1;
  DriveType(drive, description, media);
  int32_t total = 0;
  int32_t free = 0;
  int32_t used = 0;
  DiskSpace(drive, total, free, used);
  int16_t clusters = 0;
  int16_t sectors = 0;
  int16_t bytes = 0;
  int16_t free_clusters = 0;
  DiskAllocation(drive, clusters, sectors, bytes, free_clusters);
  int16_t memory = 0;
  MemorySize(memory);
  Registers registers{};
  // BIOS interrupt 11h returns the equipment word in AX. One zeroed register set serves as both
  // input and output, so the call overwrites what went in.
  CallInterrupt(0x11, registers, registers);
  std::string bits;
  // The cast keeps the 16 bits as they are; a set top bit only makes the number negative.
  IntToBits(static_cast<int16_t>(registers.ax), bits);
  int16_t video_mode = 0;
  int16_t columns = 0;
  int16_t page = 0;
  VideoState(video_mode, columns, page);
  int16_t printer = 0;
  PrinterStatus(1, printer);

  // Cluster counts arrive in signed 16-bit variables and are read as unsigned for display: 40,000
  // clusters are held as -25536 and would print so without the cast.
  const std::vector<std::string> facts = {
      "DosVersion        " + version,
      "GetCurrentDrive   " + drive + "   GetCurrentDir " + directory,
      "DriveType         " + description + " (code " + std::to_string(media) + ")",
      "DiskSpace         " + std::to_string(total) + " bytes, " + std::to_string(free) + " free, " +
          std::to_string(used) + " used",
      "DiskAllocation    " + std::to_string(static_cast<uint16_t>(clusters)) + " clusters of " +
          std::to_string(sectors) + " x " + std::to_string(bytes) + " bytes, " +
          std::to_string(static_cast<uint16_t>(free_clusters)) + " free",
      "MemorySize        " + std::to_string(memory) + " KB",
      "Equipment word    " + Hex(registers.ax) + " = " + bits + " (IntToBits)",
      "VideoState        mode " + std::to_string(video_mode) + ", " + std::to_string(columns) +
          " columns, page " + std::to_string(page),
      "PrinterStatus(1)  " + Hex(printer) + (printer == 0 ? " (ready)" : " (not ready)"),
  };
  int16_t row = 5;
  // The nine facts fill rows 5 to 13, well clear of the key prompt on row 24; a longer list must
  // stay above that row.
  for (const std::string& fact : facts) Say(row++, fact, kYellow);
  BackToMenu();
}

void ChoiceAndTags() {
  BeginPage("The choice bar and the tag list");
  Say(5, "ChoiceBar(row 7, column 3, words \"Apples Pears Plums Quinces\", title \"Fruit\")");
  int16_t choice = 0;
  ChoiceBar(7, 3, 1, kBrightWhite, kGrey, kBlack, "Apples Pears Plums Quinces", "Fruit", choice);
  Say(10, "choice " + std::to_string(choice), kYellow);

  Say(12, "TagList(top 13, left 20, 6 items, 4 visible, tags \"Y\"): Space tags, Enter ends");
  // Element 0 is an empty placeholder: the items count from 1, so the vector holds seven strings
  // for the 6 passed to TagList.
  const std::vector<std::string> items = {"",         "ONE.QWK",  "TWO.QWK", "THREE.QWK",
                                          "FOUR.QWK", "FIVE.QWK", "SIX.QWK"};
  int16_t visible = 4;
  int16_t cursor = 0;
  // Goes in as "Y" and is printed after the list has ended, together with cursor, to show what
  // TagList left in them.
  std::string tags = "Y";
  TagList(13, 20, kBrightWhite, kGrey, kBlack, 1, 6, visible, 30, items, " Packets ", cursor, tags);
  Say(20, "cursor " + std::to_string(cursor) + ", tags " + Quoted(tags), kYellow);
  BackToMenu();
}

// A line of the menu and the function that runs when it is chosen.
struct Entry {
  const char* name;
  void (*show)();
};

// The order here is the order of the menu, and RunTour takes both its lines and their number from
// this table, so a new entry needs no other change there.
constexpr Entry kEntries[] = {
    {"The line editor", LineEditor},
    {"The check box and the check list", CheckBoxes},
    {"The text viewer", TextViewer},
    {"The scrolling message", ScrollingMessage},
    {"Screen save and restore", SaveAndRestore},
    {"Printing the screen", PrintingTheScreen},
    {"Machine information", MachineInformation},
    {"The choice bar and the tag list", ChoiceAndTags},
};

}  // namespace

// Element 0 of lines is the menu's heading, which puts kEntries[i] on line i + 1. Each pass draws
// the whole menu again, since the entry just shown has used the screen.
void RunTour() {
  std::vector<std::string> lines = {"A tour of the toolkit"};
  for (const Entry& entry : kEntries) lines.emplace_back(entry.name);
  while (true) {
    BeginScreen();
    ShowMessage(22, "Up and Down choose, Enter shows it, Esc ends the tour.");
    int16_t chosen = -1;  // Esc allowed
    CheckList(6, 20, 1, 2, kBrightWhite, kGrey, kBlack, static_cast<int16_t>(lines.size() - 1),
              lines, "", chosen);
    // Esc gives 0. The index below relies on SayFarewell not returning, as 0 would lead to
    // kEntries[-1].
    if (chosen == 0) SayFarewell();
    kEntries[chosen - 1].show();
  }
}

}  // namespace mopkit
