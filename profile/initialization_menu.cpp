#include "profile/initialization_menu.hpp"

#include <array>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "host/host_paths.hpp"
#include "profile/owner_profile.hpp"
#include "store/entry_store.hpp"

namespace pwk {

namespace {

struct ProfileField {
  std::string OwnerProfile::*value;
  int max_length;
  int row;
  int label_column;
  std::string_view label;
  int hot_column;            // the red letter of modify mode, drawn over the label
  char hot_letter;           // as drawn: State shows its second letter, in lower case
  char key;                  // modify mode's key, upper case
  int entry_x1, entry_x2;    // input viewport of the first pass
  int clear_x1, clear_x2;    // what modify mode clears first
  int modify_x1, modify_x2;  // input viewport of modify mode
};

// In the order the first pass asks for them.
constexpr std::array<ProfileField, 6> kFields = {{
    {&OwnerProfile::name, 25, 9, 19, "Name:", 19, 'N', 'N', 25, 50, 25, 60, 25, 60},
    {&OwnerProfile::street, 30, 11, 19, "Street:", 19, 'S', 'S', 27, 57, 27, 60, 27, 60},
    {&OwnerProfile::city_town, 15, 13, 19, "City/Town:", 19, 'C', 'C', 30, 45, 30, 46, 30, 49},
    {&OwnerProfile::apt, 5, 13, 50, "Apt:", 50, 'A', 'A', 55, 60, 55, 60, 55, 60},
    {&OwnerProfile::state, 3, 15, 19, "State:", 20, 't', 'T', 26, 28, 26, 29, 26, 29},
    {&OwnerProfile::zip_code, 5, 15, 37, "ZipCode:", 37, 'Z', 'Z', 46, 52, 46, 52, 46, 52},
}};

void FullScreen(Console& con) {
  con.SetViewport(1, 1, kScreenColumns, kScreenRows);
}

void DrawLabels(Console& con) {
  for (const ProfileField& field : kFields)
    TextAt(con, field.label_column, field.row, kBlue, kCyan, field.label);
}

// The clears set only their background: their blanks keep the foreground set before,
// the caller's at first, then the title's blue.
void DrawScreen(Console& con) {
  FullScreen(con);
  con.SetBackground(kBlue);
  con.ClearViewport();
  PaintBlock(con, 1, 1, 80, 3, kLightGrey);
  TextAt(con, 30, 2, kBlue, kLightGrey, "Initialization Menu");
  PaintBlock(con, 1, 4, 80, 25, kBlue);
  PaintBlock(con, 17, 7, 64, 21, kCyan);
  con.SetForeground(kWhite);
  DrawFrame(con, 17, 7, 64, 20);
  PaintBlock(con, 1, 24, 80, 25, kBlack);
  DrawLabels(con);
  CharAt(con, 24, 5, kBlinkWhite, kBlue, '*');
  CharAt(con, 55, 5, kBlinkWhite, kBlue, '*');
  TextAt(con, 26, 5, kWhite, kBlue, "Please enter ALL information");
}

// The line end of GetLine scrolls the one-row viewport blank, so the value written
// afterwards replaces what was typed.
std::string ReadField(Console& con, int x1, int x2, int row, int max_length, bool upcase) {
  con.SetForeground(kWhite);
  con.SetBackground(kCyan);
  con.SetViewport(x1, row, x2, row);
  std::string value = con.GetLine(max_length);
  if (upcase) value = UpcaseText(value);
  con.MoveTo(1, 1);
  con.PutText(value);
  return value;
}

void FirstPass(Console& con, OwnerProfile& profile) {
  for (const ProfileField& field : kFields)
    profile.*field.value =
        ReadField(con, field.entry_x1, field.entry_x2, field.row, field.max_length, true);
  FullScreen(con);
  TextAt(con, 16, 22, kWhite, kBlue, "(Make Selection by entering the Highlighted Letter)");
}

const ProfileField* FieldForKey(int key) {
  for (const ProfileField& field : kFields)
    if (UpcaseKey(key) == field.key) return &field;
  return nullptr;
}

void ModifyMode(Console& con, OwnerProfile& profile) {
  for (const ProfileField& field : kFields)
    CharAt(con, field.hot_column, field.row, kRed, kCyan, field.hot_letter);
  TextAt(con, 19, 18, kWhite, kCyan, "Select highlighted letter of entry to modify,");
  TextAt(con, 26, 19, kWhite, kCyan, "make changes, then hit <enter> >>> ");
  const ProfileField* field = nullptr;
  while (field == nullptr) {
    con.MoveTo(63, 19);
    field = FieldForKey(con.GetKey());
  }
  PaintBlock(con, 19, 18, 64, 20, kCyan);
  PaintBlock(con, field->clear_x1, field->row, field->clear_x2, field->row, kCyan);
  profile.*field->value =
      ReadField(con, field->modify_x1, field->modify_x2, field->row, field->max_length, false);
  FullScreen(con);
}

void EscFooter(Console& con) {
  TextAt(con, 6, 24, kRed, kBlack, "Esc");
  TextAt(con, 10, 24, kWhite, kBlack, "= Exit");
}

// Returns true after a save. At the first run that is the only way out; opened from the
// main menu, Esc or 0 also leaves (false), so that a look does not wipe the profile.
bool ChoiceLoop(Console& con, const host::DriveMap& drives, OwnerProfile& profile,
                ProfileVisit visit) {
  const bool may_leave = visit == ProfileVisit::kFromMainMenu;
  for (;;) {
    TextAt(con, 34, 18, kBlue, kCyan, "ave");
    TextAt(con, 41, 18, kBlue, kCyan, "odify   >>>");
    CharAt(con, 33, 18, kRed, kCyan, 'S');
    CharAt(con, 40, 18, kRed, kCyan, 'M');
    // Drawn as at the first run also when opened from the main menu: the screen stays as
    // users know it, and a save still leaves it.
    TextAt(con, 29, 23, kBlinkWhite, kBlue, "You must Save To Exit");
    con.MoveTo(52, 18);
    int key = UpcaseKey(con.GetKey());
    if (key == 'S') {
      SaveOwnerProfile(drives, profile);
      return true;
    }
    if (key == 'M') ModifyMode(con, profile);
    if (may_leave && (key == kEsc || key == '0')) return false;
  }
}

void ClearScreen(Console& con) {
  con.SetForeground(kWhite);
  con.SetBackground(kBlue);
  con.ClearViewport();
}

void ExitPhase(Console& con) {
  DrawLabels(con);
  PaintBlock(con, 29, 18, 56, 19, kCyan);
  EscFooter(con);
  PaintBlock(con, 25, 23, 60, 23, kBlue);
  con.MoveTo(6, 24);
  for (int key = con.GetKey(); key != kEsc && key != '0'; key = con.GetKey()) {
  }
  ClearScreen(con);
}

}  // namespace

void InitializationMenu(Console& con, const host::DriveMap& drives, ProfileVisit visit) {
  // The fields always start empty: what CONFIG.DAT holds is neither read nor shown.
  OwnerProfile profile;
  DrawScreen(con);
  FirstPass(con, profile);
  if (ChoiceLoop(con, drives, profile, visit))
    ExitPhase(con);
  else
    ClearScreen(con);
}

}  // namespace pwk
