// The render's values: its target and options for the next start.
#include "controller/render_job.h"

RenderJob::RenderJob(RenderSpeech& speech, LineQueue& lines, int32_t& currentLine, ScriptInterpreter& script,
                     const SpeechControllerPorts& ports)
    : speech_(speech), lines_(lines), currentLine_(currentLine), script_(script), ports_(ports) {}

void RenderJob::prepare(const RenderTarget& target, const RenderOptions& options) {
  target_ = target;
  options_ = options;
}
