// The mapping editor's state record.
#include "mapping/MappingEditor.h"

#include "graph/PanelDialogWorker.h"

MappingEditor::MappingEditor() = default;

// The dialog worker waits for its thread here, where its type is complete.
MappingEditor::~MappingEditor() = default;
