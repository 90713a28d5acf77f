#include "app/edit/window/EditorWindow.h"

namespace spy::edit {

int RunEditor(const EditorOptions&) { return 2; }

} // namespace spy::edit
