// The main window's menu bar: every item in its place, with its caption and initial check mark.
// Items are made in the order they appear, so this table is the menu bar as the user sees it.
// The handlers are hooked by the code that owns each item; the file-built submenus (languages,
// personalities, conversion tables) are filled at start-up.
#include <QString>

#include "shell/form1.h"

namespace {

// A caption with its shortcut hint after `blanks` blanks, as the padded items show it.
QString padded(const char* caption, int blanks, const char* hint) {
  // The hint is only text in the caption and no key is bound here; padded("Ne&w", 46, "Ctrl+W")
  // gives "Ne&w", then 46 blanks, then "Ctrl+W".
  return QString::fromUtf8(caption) + QString(blanks, QLatin1Char(' ')) + QString::fromUtf8(hint);
}

// One row of the menu table. A named row that has no member joins a control array under its name,
// and buildMenuBar numbers it within that array; "menuSplitSize" and "menuMultiLanguageFiles" are
// built this way.
struct MenuRow {
  // Depth indexes parents[4] in buildMenuBar, so it must stay within 0..3, and the first row must
  // be of depth 0. A row of depth n hangs under whatever item was made last at depth n - 1.
  int depth;         // 0: an entry of the bar; n: an item of the nearest row above of depth n - 1
  const char* name;  // nullptr: a separator
  QString caption;
  // When set, buildMenuBar stores the new item through this pointer into controls(). It is null
  // for separators and for control-array rows, which are reached by name and index instead.
  forms::MenuItem* MainControls::*member = nullptr;
  // Only "&No split" and "&Balanced" start checked in this table.
  bool checked = false;
};

}  // namespace

// Walks the table once, top to bottom, making each item under its parent, so both menu order and
// nesting come from the row order. Afterwards it copies the split-size array into
// controls().menuSplitSize, which RenderMenus later indexes.
void Form1::buildMenuBar() {
  using F = MainControls;
  // Only depth decides nesting, not indentation. For example, "&5 min" (depth 3) goes under
  // "&Split wav and mp3 files" (depth 2), which sits under "Audio &Book creation" (depth 1) in
  // "&Options" (depth 0).
  const MenuRow rows[] = {
      {0, "menuFile", "&File", &F::menuFile},
      {1, "menuNew", padded("Ne&w", 46, "Ctrl+W"), &F::menuNew},
      {1, "menuOpen", padded("&Open...", 40, "Ctrl+O"), &F::menuOpen},
      {1, "menuAppend", "A&ppend...", &F::menuAppend},
      {1, "menuBatchConversion", "&Batch Conversion...", &F::menuBatchConversion},
      {1, nullptr, "-"},
      {1, "menuSaveTextFile", "S&ave text file", &F::menuSaveTextFile},
      {1, "menuSaveTextFileAs", padded("Sa&ve text file as...", 23, "Ctrl+S"), &F::menuSaveTextFileAs},
      {1, nullptr, "-"},
      {1, "menuSaveAudioFileAs", padded("&Save wav or mp3 as...", 7, "Ctrl+Shift+S"),
       &F::menuSaveAudioFileAs},
      {1, nullptr, "-"},
      {1, "menuExit", "E&xit", &F::menuExit},

      {0, "menuEdit", "&Edit", &F::menuEdit},
      {1, "menuSelectAll2", padded("&Select All", 36, "CTRL+A"), &F::menuSelectAll2},
      {1, nullptr, "-"},
      {1, "menuCut2", padded("&Cut", 45, "CTRL+X"), &F::menuCut2},
      {1, "menuCopy2", padded("C&opy", 42, "CTRL+C"), &F::menuCopy2},
      {1, "menuPaste2", padded("&Paste", 41, "CTRL+V"), &F::menuPaste2},
      {1, "menuDelete2", padded("&Delete", 44, "CANC"), &F::menuDelete2},
      {1, nullptr, "-"},
      {1, "menuFind", padded("&Find", 44, "CTRL+F"), &F::menuFind},
      {1, "menuReplace", padded("&Replace", 38, "CTRL+R"), &F::menuReplace},
      {1, nullptr, "-"},
      {1, "menuApplyConversionsTable", "Apply Conversions &Table", &F::menuApplyConversionsTable},
      {1, "menuRemoveNewLine", "Remove &Inappropriate Return Carriages", &F::menuRemoveNewLine},
      {1, "menuRemoveNewLineHard", "Remove &Inappropriate Return Carriages (&Hard)",
       &F::menuRemoveNewLineHard},
      {1, nullptr, "-"},
      {1, "menuWordWrap", "&Word Wrap", &F::menuWordWrap},

      {0, "menuOptions", "&Options", &F::menuOptions},
      {1, "menuRunWithIdlePriority", "Run with i&dle priority", &F::menuRunWithIdlePriority},
      {1, "menuAutoLoad", "&Load last opened file at startup", &F::menuAutoLoad},
      {1, nullptr, "-"},
      {1, "menuConfigureVoicesIndependently", "Configure voices &independently",
       &F::menuConfigureVoicesIndependently},
      {1, "menuCustomizeVoiceInQuotedText", "&Customize voice in quoted texts...",
       &F::menuCustomizeVoiceInQuotedText},
      {1, "menuTAGValidityOnlyForCurrentLine", "TAGs &validity for current line only",
       &F::menuTAGValidityOnlyForCurrentLine},
      {1, "menuAlwaysSaveAudioWithMaxVolume", "Always save audio with ma&x volume",
       &F::menuAlwaysSaveAudioWithMaxVolume},
      {1, nullptr, "-"},
      {1, "menuASROptions", "Se&t ASR options...", &F::menuASROptions},
      {1, nullptr, "-"},
      {1, "menuSAPI4", "Use SAPI&4 voices", &F::menuSAPI4},
      {1, "menuSAPI5", "Use SAPI&5 voices", &F::menuSAPI5},
      {1, nullptr, "-"},
      {1, "menuAudioBookOptions", "Audio &Book creation", &F::menuAudioBookOptions},
      {2, "menuSplitWavOrMp3", "&Split wav and mp3 files", &F::menuSplitWavOrMp3},
      {3, "menuSplitSize", "&No split", nullptr, true},
      {3, "menuSplitSize", "&5 min"},
      {3, "menuSplitSize", "&10 min"},
      {3, "menuSplitSize", "&20 min"},
      {3, "menuSplitSize", "&30 min"},
      {3, "menuSplitSize", "Fully &custom (use BREAK keyword only)"},
      {2, "menuAddInitialAndFinalSilence", "Add &initial and final silence to wav or mp3",
       &F::menuAddInitialAndFinalSilence},
      {2, nullptr, "-"},
      {2, "menuSpeakVolumeTitleAndVolumeNumber", "Speak volume &title and volume number",
       &F::menuSpeakVolumeTitleAndVolumeNumber},
      {2, "menuSpeakVolumeNumberAndVolumeTitle", "Speak volume &number and volume title",
       &F::menuSpeakVolumeNumberAndVolumeTitle},
      {2, nullptr, "-"},
      {2, "menuAutoApplyConversionsTable", "Auto-Apply &Conversions Table",
       &F::menuAutoApplyConversionsTable},
      {2, "menuAutoFormat", "&Auto-remove inappropriate return carriages", &F::menuAutoFormat},
      {2, "menuAutoFormatHard", "Auto-remove inappropriate return carriages (&hard)", &F::menuAutoFormatHard},
      {1, "menuAccessibilityOptions", "Accessibility &options", &F::menuAccessibilityOptions},
      {2, "menuVerbose", "&Verbose mode", &F::menuVerbose},
      {2, "menuExplorerIntegration", "&Explorer Integration...", &F::menuExplorerIntegration},
      {2, "menuKeyboardEditMode", "Enable &TAB key on text box", &F::menuKeyboardEditMode},
      {2, "menuOnVoiceSelectSpeakCountryToo", "&On voice select speak country too",
       &F::menuOnVoiceSelectSpeakCountryToo},
      {1, nullptr, "-"},
      {1, "menuSelectConversionsTable", "Select conve&rsions table", &F::menuSelectConversionsTable},
      {1, "menuSelectAI", "Select &AI personality", &F::menuSelectAI},
      {1, "menuLanguageSelection", "Lan&guage selection", &F::menuLanguageSelection},
      {2, "menuMultiLanguageFiles", "&English (Default)"},
      {1, nullptr, "-"},
      {1, "menuMp3Format", "Select &mp3 format", &F::menuMp3Format},
      {2, "menuOptimizeSize", "Optimize &Size", &F::menuOptimizeSize},
      {2, "menuBalanced", "&Balanced", &F::menuBalanced, true},
      {2, "menuOptimizeQuality", "Optimize &Quality", &F::menuOptimizeQuality},
      {1, nullptr, "-"},
      {1, "menuAutoSelectAudioFormat", "Auto select voice-specific audio &format",
       &F::menuAutoSelectAudioFormat},
      {1, nullptr, "-"},
      {1, "menuSaveSettings", "Save &settings on exit", &F::menuSaveSettings},

      {0, "menuAbout", "&Help", &F::menuAbout},
      {1, "menuShortcutKeys", "Shortcut &List", &F::menuShortcutKeys},
      {1, nullptr, "-"},
      {1, "menuDonations", "Support With &Donation...", &F::menuDonations},
      {1, nullptr, "-"},
      {1, "menuAboutOrabel", "A&bout Orabel", &F::menuAboutOrabel},
  };

  // Holds the last item made at each depth. A deeper slot can still hold an item from an earlier
  // branch, but it is read only by a row one level deeper, which in table order always follows its
  // own fresh parent.
  forms::MenuItem* parents[4] = {};
  // Pre-incremented below, so the separators come out as menuSeparator1, menuSeparator2 and so on,
  // each name unique.
  int separators = 0;
  for (const MenuRow& row : rows) {
    // A depth-0 row gets no parent and becomes an entry of the bar.
    forms::MenuItem* parent = row.depth > 0 ? parents[row.depth - 1] : nullptr;
    // Separators get names of their own: members of one control array would be kept together.
    const QString name =
        row.name ? QString::fromUtf8(row.name) : QStringLiteral("menuSeparator%1").arg(++separators);
    // A control-array row is numbered by the array's size before it is added. The first
    // "menuSplitSize" row ("&No split") gets 0, and as each one joins, "Fully &custom" ends at 5.
    // Every other row gets -1.
    const int index = row.name && !row.member ? int(controlArray(name).size()) : -1;
    auto& item = add<forms::MenuItem>(name, index, parent);
    item.setCaption(row.caption);
    item.setChecked(row.checked);
    // For example, &F::menuNew makes controls().menuNew point at the New item, which handlers such
    // as menuWordWrap_Click reach through controls().
    if (row.member) controls().*row.member = &item;
    // Separators also take their depth's slot. A depth-2 run must therefore follow a named depth-1
    // row, as every run in the table does, or it would hang under a separator.
    parents[row.depth] = &item;
  }
  // Copies the items in the order controlArray gives them. RenderMenus reads menuSplitSize[0] as
  // "No split" and wires each entry's click with its position.
  for (forms::Control* item : controlArray(QStringLiteral("menuSplitSize")))
    controls().menuSplitSize.push_back(static_cast<forms::MenuItem*>(item));
}
