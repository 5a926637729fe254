// The main window: the editor, the voice, command and option controls, the timers and the menus.
// The shell keeps its state on this form object; the voices and engines (`voices()`) and the
// companions (`companions()`) are objects of their own that see the window through a view; the
// speech controller's state, request and variables are its own object, `Speech`, which sees this
// window only through the ports of the objects it owns. All on the UI thread.
#pragma once

#include <forms/form.h>
#include <sapi/stream.h>
#include <sapi/voice.h>
#include <sapi4/engine_control.h>

#include <QFocusFrame>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "companions/companions.h"
#include "controller/display_states.h"
#include "controller/speech_controller.h"
#include "dialogs/form_find.h"
#include "dialogs/form_replace.h"
#include "dialogs/kel_common_dialog.h"
#include "documents/document_import.h"
#include "editor/resizer.h"
#include "editor/text_control.h"
#include "listening/listening.h"
#include "settings/kel_path_manager.h"
#include "shell/command_line.h"
#include "shell/dialog_folders.h"
#include "shell/editor_context_menu.h"
#include "shell/editor_view.h"
#include "shell/listening_window_host.h"
#include "shell/main_controls.h"
#include "shell/open_document.h"
#include "shell/program_run.h"
#include "shell/render_menus.h"
#include "shell/render_view.h"
#include "shell/settings_file.h"
#include "shell/side_windows.h"
#include "shell/status_display.h"
#include "shell/text_cleanup.h"
#include "shell/window_companions_view.h"
#include "shell/window_script_actions.h"
#include "shell/window_voice_view.h"
#include "support/audio_recorder.h"
#include "support/event_lock.h"
#include "voices/knob.h"
#include "voices/voice_engines.h"

class Form1 : public forms::Form {
 public:
  Form1();
  ~Form1() override;

  // The window's controls and menu items; null until the window has built them.
  MainControls& controls() { return controls_; }
  const MainControls& controls() const { return controls_; }

  // Speech recognition and the recording panel; made before the controller, whose port it is.
  Listening& listening() { return listening_; }
  const Listening& listening() const { return listening_; }
  // Hidden or not, closing or not, and the exit status; the controller's shell port.
  ProgramRun& run() { return run_; }
  // The editor's context menu: tags, keyword lines, clipboard commands.
  EditorContextMenu& contextMenu() { return contextMenu_; }
  // The editor and the status line as the controller sees and shows them.
  EditorView& editorView() { return editorView_; }
  StatusDisplay& status() { return status_; }
  // The render's save dialog, progress window and switch-off countdown.
  RenderView& renderView() { return renderView_; }
  const ProgramRun& run() const { return run_; }
  // The document behind the editor; SetDocumentPath and the script's OPEN change it.
  const OpenDocument& document() const { return document_; }
  // Held (EventLock) while the program itself sets a control, for the change handlers.
  ControlEvents& controlEvents() { return controlEvents_; }
  const ControlEvents& controlEvents() const { return controlEvents_; }
  // The small-screen message was shown, now or in an earlier run.
  bool resolutionWarned() const { return resolutionWarned_; }
  // The screen is large enough for the controls to follow the window's size.
  bool resizeEnabled() const { return resizeEnabled_; }

 private:
  MainControls controls_;
  ListeningWindowHost listeningHost_{*this};
  Listening listening_{*this, listeningHost_};
  ProgramRun run_{*this};
  EditorContextMenu contextMenu_{*this};
  EditorView editorView_{*this};
  StatusDisplay status_{*this};
  DialogFolders dialogFolders_;
  RenderView renderView_{*this, dialogFolders_};

 public:
  // The voices and engines; made before the controller, whose engines they are.
  VoiceEngines& voices() { return voices_; }
  const VoiceEngines& voices() const { return voices_; }

 private:
  WindowVoiceView voiceView_{*this};
  VoiceEngines voices_{voiceView_};

 public:
  // The chat bot, the clipboard reader and the talking character.
  Companions& companions() { return companions_; }
  const Companions& companions() const { return companions_; }

 private:
  WindowCompanionsView companionsView_{*this};
  Companions companions_{companionsView_};
  SideWindows sideWindows_{*this};  // Explorer integration, About, donations

 public:
  // The script's keyword actions and sounds; the controller's script port.
  WindowScriptActions& scriptActions() { return scriptActions_; }
  const WindowScriptActions& scriptActions() const { return scriptActions_; }

 private:
  WindowScriptActions scriptActions_{voices_, document_, run_, controls_, Speech};

 public:
  // The speech controller: its state, request and variables.
  std::unique_ptr<SpeechController> Speech = std::make_unique<SpeechController>(SpeechControllerPorts{
      voices_, editorView_, status_, listening_, companions_, scriptActions_, voices_, renderView_, run_});

  // Has the window hear the engines' events (tests that replace an engine call it).
  void connectEngineEvents() { voices_.connectEngineEvents(); }

  // ---- The speech controller's tick and engine events ----------------------------------------
  // The tick: the Timer event of TimerSpeech, also called directly to have a request taken at once.
  void TimerSpeech_Timer();

  // Engine events.
  void Voice_Word(long StreamNumber, int32_t CharacterPosition, int32_t Length);
  void Voice_EndStream();
  void DSS_AudioStop();

  // Speak commands.
  void SpeakButton_Click();
  void CommandPauseResume_Click();
  void CommandSpeakFromThisLine_Click();
  void CommandSpeakPrevLine_Click();
  void CommandSpeakCurrentLine_Click();
  void CommandSpeakNextLine_Click();
  void menuSpeakFromHere_Click();
  void menuSpeakSelected_Click();
  void Text1_KeyPress(int& KeyAscii);

  // ---- The voice sliders (their events are the voices' own) ---------------------------------
  // The volume, speed and pitch sliders (their frames, knobs, tracks, focus marks and drag timers).
  std::unique_ptr<voices::Knob> VolumeKnob, SpeedKnob, PitchKnob;

  // ---- Rendering to audio files and the text clean-up ---------------------------------------
  // The render's commands and option menus.
  RenderMenus& renderMenus() { return renderMenus_; }
  // The line-break clean-up and the conversion tables of the Edit and Options menus.
  TextCleanup& textCleanup() { return textCleanup_; }

 private:
  RenderMenus renderMenus_{*this};
  TextCleanup textCleanup_{*this};

 public:
  // ---- Shell: start-up, settings, command line, shutdown (speech/shell) ----------------------
  std::unique_ptr<KelCommonDialog> CommonDialog;
  std::unique_ptr<KelPathManager> PathManager;
  std::unique_ptr<Resizer> Resizer1;
  // The program's arguments without its own path, as the platform hands them over; main sets them.
  QStringList CommandLine;
  // Makes the main voice at start-up (nullptr: it cannot be made); tests replace it.
  std::function<std::unique_ptr<sapi::SpVoice>()> MainVoiceFactory;

  // Start-up: brings the program into its working state and acts on the command line.
  void Form_Load() override;
  // Shutdown: stops speech, writes the settings, releases the engines and the secondary windows.
  // Asks before edited text goes with the window, unless the program ends itself on a signal.
  void Form_QueryUnload(int& cancel, int unloadMode) override;
  void Form_Unload(int& cancel) override;
  void Form_Resize() override;
  // Disables every control and menu item of the window (start-up cannot go on).
  void DisableAllControls();
  // Reads the settings and applies each through the handler the user would click; true when the
  // remembered voice was selected.
  bool ApplySettings(const SettingsFile& settings);
  void ApplyFirstRunSettings();
  // The remembered audio formats and output device, applied after the voice.
  void ApplyAudioSettings(const SettingsFile& settings);
  void WriteSettings(const SettingsFile& settings);
  void ActOnCommandLine(const CommandLineRequest& request);
  // Puts a document named on the command line (or remembered) into the editor; false when it
  // does not exist or cannot be read. A missing or unreadable file is reported when `reportMissing`;
  // a refused one always is.
  bool OpenDocumentAtStartup(const QString& path, bool minimise, bool reportMissing = true);

 private:
  // False, after saying so, when a command-line render would write over its own document.
  bool renderOutputIsFree(const CommandLineRequest& request);
  // The steps of Form_Load, in order.
  void makeLifetimeObjects();
  void buildMenusFromProgramFolder();
  void placeWindowAndFonts();
  void resetStartupValues();
  void applyInterfaceLanguage(const SettingsFile& settings);
  void checkScreenResolution();
  bool makeEngines();
  void chooseEngine(const SettingsFile& settings);
  bool haveVoicesAndOutputs(const CommandLineRequest& request);
  void fillVoiceBoxAndApplySettings(const SettingsFile& settings, const CommandLineRequest& request);

 public:
  // ---- Shell: documents, import and export (speech/shell) ------------------------------------
  // The one document reader (by signature and extension; see document_import.h). The PDF converter runs at
  // idle priority while Run with idle priority is checked. Safe without a display: its only boxes go through
  // the dialog service.
  DocumentImport::ImportedDocument ImportDocumentFile(const QString& path);
  // The document and the window title that names it; "" for no document. `lineEnds` are the
  // ones the document is saved with, `kind` what it was read as, which decides how it is saved,
  // `utf8Mark` whether it is saved with the UTF-8 mark in front.
  void SetDocumentPath(const QString& path, LineEnds::Style lineEnds = LineEnds::Style::Lf,
                       DocumentImport::DocumentKind kind = DocumentImport::DocumentKind::Text,
                       bool utf8Mark = false);
  // True when the editor's text may go (closing the window, another document): nothing was
  // edited, nobody sees the window, or the user answered the question with Don't Save, or with
  // Save and the text was saved. Cancel, or a save that did not happen, answers false.
  bool MayDropEditedText();
  void menuNew_Click();
  void menuOpen_Click();
  void menuAppend_Click();
  void menuSaveTextFile_Click();
  void menuSaveTextFileAs_Click();
  // Enables the File items to suit the moment; raised each time the File menu opens.
  void menuFile_Click();
  void Text1_DraggedFile(QString& FileName);
  // The document open dialog of Open..., Append... and Batch Conversion...: the chosen paths, in
  // the dialog's order; none when cancelled.
  QStringList AskForDocuments(bool several);
  // Hooks the commands above to their menu items and the editor's drop event.
  void connectDocumentCommands();

  // ---- Shell: editing, tags, keys, option menus, batch conversion (speech/shell) -------------
  // Inserts "#VOICE <selected voice>" at the caret line, or replaces the "#VOICE" line there.
  void InsertVoiceTagLine();

  // Keys: the window's (seen first, key preview) and the editor's; KeyHandled makes the window's
  // KeyPress drop the character of a key one of them consumed.
  bool KeyHandled = false;
  void Form_KeyDown(int& KeyCode, int& Shift) override;
  void Form_KeyPress(int& KeyAscii) override;
  void Text1_KeyDown(int& KeyCode, int& Shift);
  // Moves the focus to the next (or previous) control of the tab order, wrapping at the ends.
  void MoveFocusByTabIndex(bool backwards);
  void menuShortcutKeys_Click();

  // Options and launchers.
  bool LanguageChanged = false;  // the user accepted a restart in another language
  forms::FormSlot<FormFind> FindWindow;
  forms::FormSlot<FormReplace> ReplaceWindow;
  void menuAutoLoad_Click();
  void menuSaveSettings_Click();
  void menuKeyboardEditMode_Click();
  void menuWordWrap_Click();
  void menuRunWithIdlePriority_Click();
  // Non-zero when the priority class was set on every thread of the process.
  int32_t SetPriorityFromPID(int32_t In_ProcessId, int32_t In_Priority);
  void ComboFonts_Click();
  void ComboFontSize_Click();
  void menuFind_Click();
  void menuReplace_Click();
  void menuExit_Click();
  void menuMultiLanguageFiles_Click(int Index);
  // Starts the program again after a language change; tests replace it.
  std::function<void()> StartNewInstance = [this] { startNewInstanceNow(); };

  // File > Batch Conversion...: each chosen document rendered to an audio file beside it.
  void menuBatchConversion_Click();

 private:
  void buildControls();
  void buildMenuBar();
  void buildVoiceControls();

  void connectEditingCommands();
  void selectVoiceByKey(bool next, bool toEnd);
  void tabKey(bool backwards);
  std::vector<forms::Control*> tabOrder() const;
  forms::Control* focusedTabControl(const std::vector<forms::Control*>& order) const;
  // Puts the focus frame around the control of the tab order that has the focus.
  void showFocusFrame();
  void startNewInstanceNow();
  void runMenuCommand(forms::MenuItem* item);
  // Processes events for that long, so timers and windows go on working.
  void sleepProcessingMessages(int milliseconds);

  // Documents: imported text into the editor, with room to go on typing. A large document takes the
  // editor seconds or minutes to take in: the title names the file being loaded meanwhile, and a
  // window not shown yet appears first, so the wait shows a sign of life.
  void appendToEditor(const QString& text);
  void replaceEditorText(const QString& text, const QString& path);
  // Save text file as... with the dialog starting at `defaultName`.
  void saveTextFileAs(const QString& defaultName);
  // Asks before a converted document is replaced by the editor's plain text.
  bool userAllowsFlattening(const QString& title);
  // Save text file writes the document in its own format (or asks to flatten a converted one).
  bool savesInPlace() const;
  // The question's Save: Save text file where the document can be written in place, else Save as.
  void saveEditedText();

  OpenDocument document_;
  ControlEvents controlEvents_;
  // The document and caret position of the last run, reopened at start-up when that option is on.
  QString lastSavedFilename_;
  int32_t lastCursorPosition_ = 0;
  bool resizeEnabled_ = false;
  bool resolutionWarned_ = false;
  // The window moves the focus itself, so the style draws no focus of its own; the editor and the
  // knobs would have none anyway. Owned by the window.
  QPointer<QFocusFrame> focusFrame_;
  QMetaObject::Connection focusFollower_;
};
