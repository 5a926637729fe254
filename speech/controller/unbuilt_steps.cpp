// Steps of the tick whose parts of the program are built later: rendering, recognition, and the
// recording front-end. Each part replaces its member here with the real one; until then the step
// does nothing, and the state it would act on (RecognitionState, PlayingRecorded, CharacterEnabled,
// a render) is never set, so the tick never reaches it with work to do.
#include "shell/form1.h"

void Form1::SetUpRender() {}
void Form1::RenderStep() {}
