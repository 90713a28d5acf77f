#include "app/edit/window/EditorWindow.h"

#include <cstdio>

namespace spy::edit {

int RunEditor(const EditorOptions&)
{
    std::fprintf(stderr, "spyglass edit: the editor's window is not in this build yet; --script edits without it\n");
    return 2;
}

} // namespace spy::edit
