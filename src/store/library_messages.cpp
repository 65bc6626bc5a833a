/*
 * Turns the writer's outcomes into the texts a window shows and names the steps the undo list
 * offers. editMessage and undoMessage map each refusal to one fixed message and Done to empty
 * text. For editMessage, NameKind picks the wording where refusals read differently for
 * categories, tags and databases. stepLabel puts a step's name in front of the subject it acts on.
 * Nothing here keeps state: every result depends only on the arguments.
 */
#include "store/library_messages.h"

namespace dedidore {

namespace {

// Why an edit or an undo was refused.
constexpr char kCategoryTaken[] =
    "\xD2\xD1\xB4\xE6\xD4\xDA\xCD\xAC\xC3\xFB\xB7\xD6\xC0\xE0\xA3\xA1"; // 已存在同名分类！
// The NameTaken texts for tags and, next, for databases; kCategoryTaken above is the category one.
constexpr char kTagTaken[] =
    "\xD2\xD1\xB4\xE6\xD4\xDA\xCF\xE0\xCD\xACtag\xA3\xA1"; // 已存在相同tag！
constexpr char kDatabaseTaken[] = "\xD2\xD1\xB4\xE6\xD4\xDA\xCD\xAC\xC3\xFB\xCA\xFD\xBE\xDD\xBF\xE2"
                                  "\xA3\xA1"; // 已存在同名数据库！
constexpr char kHasSeparator[] = "\xC3\xFB\xB3\xC6\xD6\xD0\xB2\xBB\xC4\xDC\xD3\xD0\xA1\xB0\xA3\xBB"
                                 "\xA1\xB1\xA3\xA1"; // 名称中不能有“；”！
constexpr char kTwoCommas[] = "tag\xD6\xD0\xD7\xEE\xB6\xE0\xD6\xBB\xC4\xDC\xD3\xD0\xD2\xBB\xB8\xF6"
                              "\xA1\xB0\xA3\xAC\xA1\xB1\xA3\xA1"; // tag中最多只能有一个“，”！
constexpr char kNotStorable[] =
    "\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5\xA3\xAC\xB2\xBB\xC4\xDC\xD2\xD4\xA1\xB0["
    "\xA1\xB1\xBB\xF2\xA1\xB0;"
    "\xA1\xB1\xBF\xAA\xCD\xB7\xA3\xAC\xD2\xB2\xB2\xBB\xC4\xDC\xBA\xAC\xD3\xD0\xA1\xB0="
    "\xA1\xB1\xA3\xA1"; // 名称不能为空，不能以“[”或“;”开头，也不能含有“=”！
constexpr char kBadDatabaseName[] =
    "\xCA\xFD\xBE\xDD\xBF\xE2\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xBA\xAC\xD3\xD0"
    "\\/:*?\"<>|\xA3\xA1"; // 数据库名称不能含有\/:*?"<>|！
// The NotFound texts, one for each NameKind.
constexpr char kNoCategory[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD\xB8\xC3\xB7\xD6\xC0\xE0\xA3\xA1";          // 找不到该分类！
constexpr char kNoTag[] = "\xD5\xD2\xB2\xBB\xB5\xBD\xB8\xC3tag\xA3\xA1"; // 找不到该tag！
constexpr char kNoDatabase[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD\xB8\xC3\xCA\xFD\xBE\xDD\xBF\xE2\xA3\xA1"; // 找不到该数据库！
constexpr char kSameList[] =
    "\xC4\xBF\xB1\xEA\xD3\xEB\xC0\xB4\xD4\xB4\xCF\xE0\xCD\xAC\xA3\xA1"; // 目标与来源相同！
constexpr char kReadFailed[] = "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4"
                               "\xBC\xFE\xA3\xA1"; // 无法读取数据库文件！
constexpr char kBackupFailed[] =
    "\xCE\xDE\xB7\xA8\xB1\xB8\xB7\xDD\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xA3\xAC\xCE\xB4\xD7"
    "\xF6\xC8\xCE\xBA\xCE\xD0\xDE\xB8\xC4\xA3\xA1"; // 无法备份数据库文件，未做任何修改！
constexpr char kWriteFailed[] =
    "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xA3\xAC\xCE\xB4\xD7"
    "\xF6\xC8\xCE\xBA\xCE\xD0\xDE\xB8\xC4\xA3\xA1"; // 无法写入数据库文件，未做任何修改！
constexpr char kChangedSince[] = "\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xD4\xDA\xB4\xCB\xBA\xF3"
                                 "\xD2\xD1\xB1\xBB\xD0\xDE\xB8"
                                 "\xC4\xA3\xAC\xC7\xEB\xCB\xA2\xD0\xC2\xBA\xF3\xD6\xD8\xCA\xD4\xA3"
                                 "\xA1"; // 数据库文件在此后已被修改，请刷新后重试！

constexpr char kNothingToUndo[] = "\xC3\xBB\xD3\xD0\xBF\xC9\xB3\xB7\xCF\xFA\xB5\xC4\xB2\xD9\xD7\xF7"
                                  "\xA3\xA1"; // 没有可撤销的操作！
// Undo has a ChangedSince text of its own, so an edit and an undo refused for the same reason read
// differently.
constexpr char kUndoChangedSince[] =
    "\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xD4\xDA\xB4\xCB\xBA\xF3\xD2\xD1\xB1\xBB\xD0\xDE\xB8"
    "\xC4\xA3\xAC\xCE\xDE\xB7\xA8\xB3\xB7\xCF\xFA\xA3\xA1"; // 数据库文件在此后已被修改，无法撤销！
constexpr char kBackupMissing[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD\xB1\xB8\xB7\xDD\xCE\xC4\xBC\xFE\xA3\xAC\xCE\xDE\xB7\xA8\xB3\xB7\xCF"
    "\xFA\xA3\xA1"; // 找不到备份文件，无法撤销！

// The names of undo steps.
constexpr char kRenameCategoryStep[] = "\xD6\xD8\xC3\xFC\xC3\xFB\xB7\xD6\xC0\xE0 "; // 重命名分类
constexpr char kDeleteCategoryStep[] = "\xC9\xBE\xB3\xFD\xB7\xD6\xC0\xE0 ";         // 删除分类
constexpr char kMoveUpStep[] = "\xC9\xCF\xD2\xC6\xB7\xD6\xC0\xE0 ";                 // 上移分类
constexpr char kMoveDownStep[] = "\xCF\xC2\xD2\xC6\xB7\xD6\xC0\xE0 ";               // 下移分类
constexpr char kEditTagStep[] = "\xD0\xDE\xB8\xC4tag ";                             // 修改tag
constexpr char kMoveTagStep[] = "\xD2\xC6\xB6\xAFtag ";                             // 移动tag
constexpr char kCopyTagStep[] = "\xB8\xB4\xD6\xC6tag ";                             // 复制tag
constexpr char kRenameDatabaseStep[] =
    "\xD6\xD8\xC3\xFC\xC3\xFB\xCA\xFD\xBE\xDD\xBF\xE2 "; // 重命名数据库
constexpr char kDeleteDatabaseStep[] = "\xC9\xBE\xB3\xFD\xCA\xFD\xBE\xDD\xBF\xE2 "; // 删除数据库
constexpr char kMergeDatabaseStep[] = "\xBA\xCF\xB2\xA2\xCA\xFD\xBE\xDD\xBF\xE2 "; // 合并数据库
constexpr char kRemoveTagStep[] = "\xC9\xBE\xB3\xFDtag ";                          // 删除tag
// The only step name with no trailing space, since adding categories is labelled with no subject
// after it.
constexpr char kAddCategoriesStep[] = "\xCC\xED\xBC\xD3\xB7\xD6\xC0\xE0";          // 添加分类
constexpr char kImportStep[] = "\xB5\xBC\xC8\xEB\xCA\xFD\xBE\xDD\xBF\xE2 "; // 导入数据库
constexpr char kAddTagsStep[] = "\xCC\xED\xBC\xD3tag ";                     // 添加tag

} // namespace

// Done gives empty text, so a caller can show the result only when it is non-empty. For NameTaken
// and NotFound, Category and Tag each get their own wording, and any other kind, Database
// included, falls to the database text.
Text editMessage(EditOutcome outcome, NameKind kind) {
    switch (outcome) {
    case EditOutcome::Done:
        return {};
    case EditOutcome::NameEmpty:
        // Worded as for the rules a name breaks, which an empty one breaks first.
        return kind == NameKind::Database ? kBadDatabaseName : kNotStorable;
    case EditOutcome::NameTaken:
        return kind == NameKind::Category ? kCategoryTaken
               : kind == NameKind::Tag    ? kTagTaken
                                          : kDatabaseTaken;
    case EditOutcome::NameHasSeparator:
        return kHasSeparator;
    case EditOutcome::ItemHasTwoCommas:
        return kTwoCommas;
    // NameNotStorable shares kNotStorable with a NameEmpty outside databases, as BadDatabaseName
    // shares kBadDatabaseName with a NameEmpty for a database.
    case EditOutcome::NameNotStorable:
        return kNotStorable;
    case EditOutcome::BadDatabaseName:
        return kBadDatabaseName;
    case EditOutcome::NotFound:
        return kind == NameKind::Category ? kNoCategory
               : kind == NameKind::Tag    ? kNoTag
                                          : kNoDatabase;
    case EditOutcome::SameList:
        return kSameList;
    case EditOutcome::ReadFailed:
        return kReadFailed;
    case EditOutcome::BackupFailed:
        return kBackupFailed;
    case EditOutcome::WriteFailed:
        return kWriteFailed;
    case EditOutcome::ChangedSince:
        return kChangedSince;
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer;
    // it reads like Done's empty text.
    return {};
}

// Works like editMessage without a NameKind: Done is empty and each refusal has one fixed text.
Text undoMessage(UndoOutcome outcome) {
    switch (outcome) {
    case UndoOutcome::Done:
        return {};
    case UndoOutcome::NothingToUndo:
        return kNothingToUndo;
    case UndoOutcome::ChangedSince:
        return kUndoChangedSince;
    case UndoOutcome::BackupMissing:
        return kBackupMissing;
    // An undo whose write failed shows the same kWriteFailed text as an edit.
    case UndoOutcome::WriteFailed:
        return kWriteFailed;
    }
    return {};
}

// joinTexts puts the step's name before subject, e.g. RenameCategory with subject S gives
// kRenameCategoryStep then S. Every name but kAddCategoriesStep ends in a space, which keeps it
// apart from the subject.
Text stepLabel(EditStep step, std::string_view subject) {
    // Starts empty, so a step value the switch does not list yields the subject alone.
    const char* name = "";
    switch (step) {
    case EditStep::RenameCategory:
        name = kRenameCategoryStep;
        break;
    case EditStep::DeleteCategory:
        name = kDeleteCategoryStep;
        break;
    case EditStep::MoveCategoryUp:
        name = kMoveUpStep;
        break;
    case EditStep::MoveCategoryDown:
        name = kMoveDownStep;
        break;
    case EditStep::EditTag:
        name = kEditTagStep;
        break;
    case EditStep::MoveTag:
        name = kMoveTagStep;
        break;
    case EditStep::CopyTag:
        name = kCopyTagStep;
        break;
    case EditStep::RenameDatabase:
        name = kRenameDatabaseStep;
        break;
    case EditStep::DeleteDatabase:
        name = kDeleteDatabaseStep;
        break;
    case EditStep::MergeDatabase:
        name = kMergeDatabaseStep;
        break;
    case EditStep::RemoveTag:
        name = kRemoveTagStep;
        break;
    case EditStep::AddCategories:
        name = kAddCategoriesStep;
        break;
    case EditStep::AddTags:
        name = kAddTagsStep;
        break;
    case EditStep::ImportDatabase:
        name = kImportStep;
        break;
    }
    return joinTexts(name, subject);
}

} // namespace dedidore
