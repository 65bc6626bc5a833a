// The texts of the library's writer as the menus show them: why an edit or
// an undo was refused, and the names of undo steps.
#pragma once

#include <string_view>

#include "store/library_outcomes.h"
#include "text/text.h"

namespace dedidore {

// The message a window shows for an outcome other than Done, in GBK, e.g.
// "已存在同名分类！" or "已存在相同tag！"; empty for Done.
Text editMessage(EditOutcome outcome, NameKind kind);

Text undoMessage(UndoOutcome outcome);

enum class EditStep {
    RenameCategory,
    DeleteCategory,
    MoveCategoryUp,
    MoveCategoryDown,
    EditTag,
    MoveTag,
    CopyTag,
    RenameDatabase,
    DeleteDatabase,
    MergeDatabase,
    RemoveTag,
    AddCategories,
    AddTags,
    ImportDatabase,
};

// The name of an undo step, e.g. "重命名分类 发型" for RenameCategory and
// 发型. Adding categories names no subject: "添加分类".
Text stepLabel(EditStep step, std::string_view subject = {});

} // namespace dedidore
