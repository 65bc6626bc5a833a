// The controls of MainWindow, made at their fixed places and placed again
// when the window is resized.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/main/history_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_places.h"
#include "ui/main/search_panel.h"
#include "ui/main/tag_set_editor.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/list_box.h"

namespace dedidore {

namespace {

// Sets the object name and the rectangle, then hands back the same pointer, so a control can be
// made, named and placed in one expression.
template <typename Control>
Control* place(Control* control, const char* formName, const QRect& where) {
    control->setObjectName(QString::fromUtf8(formName));
    control->setGeometry(where);
    return control;
}

ListBox* listBox(QWidget* parent, const char* formName, const QRect& where) {
    return place(new ListBox(parent), formName, where);
}

// With both scroll bars off and wrapping at the box width, text taller than the box can only be
// reached with the caret.
QPlainTextEdit* multiLineBox(QWidget* parent, const char* formName, const QRect& where) {
    auto* control = place(new QPlainTextEdit(parent), formName, where);
    // No scroll bars: long lines wrap at the box width.
    control->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus to the next control instead of typing a tab into the prompt.
    control->setTabChangesFocus(true);
    return control;
}

QComboBox* dropDownList(QWidget* parent, const char* formName, const QRect& where) {
    auto* control = place(new QComboBox(parent), formName, where);
    control->setEditable(false);
    control->setMaxVisibleItems(8); // the dropped list reaches at least 160 pixels
    // The size hint comes from the minimum contents length, not from the longest database name, so
    // a long name does not widen the wanted size.
    control->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return control;
}

} // namespace

// Every control is made at its place for the fixed client size, where dw and dh are 0. Qt takes
// both the default Tab order and the stacking from the order of creation: later siblings are drawn
// over earlier ones. So the order of these lines decides which control Tab reaches next and which
// one covers another.
void MainWindow::buildLayout() {
    const MainWindowPlaces p = mainWindowPlaces(kFixedClientSize);
    databaseCaption_ = makeLabel(this, "标签5", QStringLiteral("数据库"), p.databaseCaption);
    databaseList_ = dropDownList(this, "组合框1", p.databaseList);
    newDatabaseButton_ = makeButton(this, "按钮6", QStringLiteral("新建"), p.newDatabaseButton);
    refreshButton_ = makeButton(this, "按钮11", QStringLiteral("刷新"), p.refreshButton);
    // Made here without a rectangle, so that its controls follow the top row in creation order; it
    // gets its rectangles only from placeControls.
    tagSetEditor_ = new TagSetEditor(this);
    pictureCaption_ =
        makeLabel(this, "标签2", QStringLiteral("参考图(双击全屏，ESC退出)"), p.pictureCaption);
    secondFolderCaption_ =
        makeLabel(this, "标签9", QStringLiteral("第二参考:"), p.secondFolderCaption);
    secondFolderLabel_ = makeLabel(this, "标签10", QStringLiteral("无"), p.secondFolderLabel);
    changeFolderButton_ = makeButton(this, "按钮13", QStringLiteral("更改"), p.changeFolderButton);

    // Part of the window but outside its visible area; never enabled.
    toolsGroup_ = place(new QGroupBox(QStringLiteral("工具"), this), "分组框1", p.toolsGroup);
    toolsGroup_->setAlignment(Qt::AlignLeft);
    // The button's place is inside the group and is not taken from p, so it keeps that place
    // whatever size the window has.
    mergeButton_ =
        makeButton(toolsGroup_, "按钮5", QStringLiteral("合并数据库"), {16, 24, 120, 32});
    mergeButton_->setEnabled(false);

    categoryCaption_ = makeLabel(this, "标签1", QStringLiteral("分类"), p.categoryCaption);
    addCategoriesButton_ = makeButton(this, "按钮1", QStringLiteral("添加"), p.addCategoriesButton);
    tagCaption_ = makeLabel(this, "标签3", QStringLiteral("tag"), p.tagCaption);
    addTagsButton_ = makeButton(this, "按钮2", QStringLiteral("添加"), p.addTagsButton);
    // The box is made with the captions above it, yet Tab reaches it here.
    tagSetEditor_->placeBoxInTabOrderAfter(addTagsButton_);
    picture_ =
        place(new PictureBox(palette().color(QPalette::Button), true, this), "图片框1", p.picture);
    categoryList_ = listBox(this, "列表框1", p.categoryList);
    tagList_ = listBox(this, "列表框2", p.tagList);
    imageList_ = listBox(this, "列表框3", p.imageList);
    previousButton_ = makeButton(this, "按钮8", QStringLiteral("上一张"), p.previousButton);
    nextButton_ = makeButton(this, "按钮7", QStringLiteral("下一张"), p.nextButton);
    promptBox_ = multiLineBox(this, "编辑框2", p.promptBox);
    replaceButton_ = makeButton(this, "按钮9", QStringLiteral("替换"), p.replaceButton);
    copyPromptButton_ = makeButton(this, "按钮10", QStringLiteral("复制"), p.copyPromptButton);
    appendPromptButton_ = makeButton(this, "按钮12", QStringLiteral("添加"), p.appendPromptButton);
    deleteButton_ = makeButton(this, "按钮14", QStringLiteral("删除"), p.deleteButton);
    remarkCaption_ = makeLabel(this, "标签6", QStringLiteral("备注"), p.remarkCaption);
    remarkBox_ = place(new QLineEdit(this), "编辑框3", p.remarkBox);
    selectedTagLabel_ = makeLabel(this, "标签8", QString(), p.selectedTagLabel);
    clearButton_ = makeButton(this, "按钮4", QStringLiteral("清空"), p.clearButton);
    copyTagSetButton_ = makeButton(this, "按钮3", QStringLiteral("复制"), p.copyTagSetButton);

    // The search panel lies over the category and tag lists while it is open.
    searchPanel_ = new SearchPanel(this);
    // So does the history panel, in the same place.
    historyPanel_ = new HistoryPanel(this);
    // Sets the rectangles of the tag set editor and both panels, which were made without one; the
    // other controls get the same rectangles again.
    placeControls(p);
    const QString findHint =
        QStringLiteral("按 Ctrl+F 搜索所有数据库的tag（英文、中文、拼音、备注）");
    // The hint is set on the caption as well, so pointing at either one shows it.
    tagList_->setToolTip(findHint);
    tagCaption_->setToolTip(findHint);

    // Overlapping captions stay under the controls that cover them.
    categoryCaption_->lower();
    tagCaption_->lower();
}

// Gives each control the rectangle named for it in p. The merge button is not in p, so it moves
// only with its group. The tag set editor places its four parts itself from the rectangles passed
// in.
void MainWindow::placeControls(const MainWindowPlaces& p) {
    databaseCaption_->setGeometry(p.databaseCaption);
    databaseList_->setGeometry(p.databaseList);
    newDatabaseButton_->setGeometry(p.newDatabaseButton);
    refreshButton_->setGeometry(p.refreshButton);
    tagSetEditor_->place({.caption = p.tagSetCaption,
                          .emphasisCaption = p.emphasisCaption,
                          .emphasisChooser = p.emphasisChooser,
                          .box = p.tagSetBox});
    pictureCaption_->setGeometry(p.pictureCaption);
    secondFolderCaption_->setGeometry(p.secondFolderCaption);
    secondFolderLabel_->setGeometry(p.secondFolderLabel);
    changeFolderButton_->setGeometry(p.changeFolderButton);
    toolsGroup_->setGeometry(p.toolsGroup);
    categoryCaption_->setGeometry(p.categoryCaption);
    addCategoriesButton_->setGeometry(p.addCategoriesButton);
    tagCaption_->setGeometry(p.tagCaption);
    addTagsButton_->setGeometry(p.addTagsButton);
    picture_->setGeometry(p.picture);
    categoryList_->setGeometry(p.categoryList);
    tagList_->setGeometry(p.tagList);
    imageList_->setGeometry(p.imageList);
    previousButton_->setGeometry(p.previousButton);
    nextButton_->setGeometry(p.nextButton);
    promptBox_->setGeometry(p.promptBox);
    replaceButton_->setGeometry(p.replaceButton);
    copyPromptButton_->setGeometry(p.copyPromptButton);
    appendPromptButton_->setGeometry(p.appendPromptButton);
    deleteButton_->setGeometry(p.deleteButton);
    remarkCaption_->setGeometry(p.remarkCaption);
    remarkBox_->setGeometry(p.remarkBox);
    selectedTagLabel_->setGeometry(p.selectedTagLabel);
    clearButton_->setGeometry(p.clearButton);
    copyTagSetButton_->setGeometry(p.copyTagSetButton);
    // Both panels get the same rectangle, over the category and tag lists; which one shows depends
    // on which is open.
    searchPanel_->setGeometry(p.panels);
    historyPanel_->setGeometry(p.panels);
}

} // namespace dedidore
