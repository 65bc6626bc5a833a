// The controls of MainWindow at their fixed places.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/main/history_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/search_panel.h"
#include "ui/main/tag_set_editor.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/list_box.h"

namespace dedidore {

namespace {

template <typename Control>
Control* place(Control* control, const char* formName, int left, int top, int width, int height) {
    control->setObjectName(QString::fromUtf8(formName));
    control->setGeometry(left, top, width, height);
    return control;
}

ListBox* listBox(QWidget* parent, const char* formName, int left, int top, int width, int height) {
    return place(new ListBox(parent), formName, left, top, width, height);
}

QPlainTextEdit* multiLineBox(QWidget* parent, const char* formName, int left, int top, int width,
                             int height) {
    auto* control = place(new QPlainTextEdit(parent), formName, left, top, width, height);
    // No scroll bars: long lines wrap at the box width.
    control->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setTabChangesFocus(true);
    return control;
}

QComboBox* dropDownList(QWidget* parent, const char* formName, int left, int top, int width,
                        int height) {
    auto* control = place(new QComboBox(parent), formName, left, top, width, height);
    control->setEditable(false);
    control->setMaxVisibleItems(8); // the dropped list reaches at least 160 pixels
    control->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return control;
}

} // namespace

void MainWindow::buildLayout() {
    databaseCaption_ = makeLabel(this, "标签5", QStringLiteral("数据库"), {0, 0, 40, 24});
    databaseList_ = dropDownList(this, "组合框1", 40, 0, 120, 20);
    newDatabaseButton_ = makeButton(this, "按钮6", QStringLiteral("新建"), {160, 0, 48, 20});
    refreshButton_ = makeButton(this, "按钮11", QStringLiteral("刷新"), {208, 0, 48, 20});
    tagSetEditor_ = new TagSetEditor(this);
    tagSetEditor_->place({.caption = {256, 0, 80, 20},
                          .emphasisCaption = {336, 0, 40, 20},
                          .emphasisChooser = {383, 0, 50, 20},
                          .box = {256, 20, 176, 460}});
    pictureCaption_ =
        makeLabel(this, "标签2", QStringLiteral("参考图(双击全屏，ESC退出)"), {432, 0, 152, 24});
    secondFolderCaption_ = makeLabel(this, "标签9", QStringLiteral("第二参考:"), {616, 0, 56, 24});
    secondFolderLabel_ = makeLabel(this, "标签10", QStringLiteral("无"), {672, 0, 208, 24});
    changeFolderButton_ = makeButton(this, "按钮13", QStringLiteral("更改"), {872, 0, 48, 24});

    // Part of the window but outside its visible area; never enabled.
    toolsGroup_ = place(new QGroupBox(QStringLiteral("工具"), this), "分组框1", 920, 0, 152, 504);
    toolsGroup_->setAlignment(Qt::AlignLeft);
    mergeButton_ =
        makeButton(toolsGroup_, "按钮5", QStringLiteral("合并数据库"), {16, 24, 120, 32});
    mergeButton_->setEnabled(false);

    categoryCaption_ = makeLabel(this, "标签1", QStringLiteral("分类"), {0, 24, 80, 24});
    addCategoriesButton_ = makeButton(this, "按钮1", QStringLiteral("添加"), {32, 24, 56, 24});
    tagCaption_ = makeLabel(this, "标签3", QStringLiteral("tag"), {88, 24, 56, 24});
    addTagsButton_ = makeButton(this, "按钮2", QStringLiteral("添加"), {192, 24, 64, 24});
    // The box is made with the captions above it, yet Tab reaches it here.
    tagSetEditor_->placeBoxInTabOrderAfter(addTagsButton_);
    picture_ = place(new PictureBox(palette().color(QPalette::Button), true, this), "图片框1", 432,
                     24, 328, 384);
    categoryList_ = listBox(this, "列表框1", 0, 48, 88, 432);
    tagList_ = listBox(this, "列表框2", 88, 48, 168, 368);
    imageList_ = listBox(this, "列表框3", 760, 24, 160, 336);
    previousButton_ = makeButton(this, "按钮8", QStringLiteral("上一张"), {760, 360, 160, 24});
    nextButton_ = makeButton(this, "按钮7", QStringLiteral("下一张"), {760, 384, 160, 24});
    promptBox_ = multiLineBox(this, "编辑框2", 432, 408, 408, 96);
    replaceButton_ = makeButton(this, "按钮9", QStringLiteral("替换"), {840, 408, 80, 32});
    copyPromptButton_ = makeButton(this, "按钮10", QStringLiteral("复制"), {840, 440, 80, 32});
    appendPromptButton_ = makeButton(this, "按钮12", QStringLiteral("添加"), {840, 472, 80, 32});
    deleteButton_ = makeButton(this, "按钮14", QStringLiteral("删除"), {88, 416, 168, 24});
    remarkCaption_ = makeLabel(this, "标签6", QStringLiteral("备注"), {88, 440, 80, 16});
    remarkBox_ = place(new QLineEdit(this), "编辑框3", 88, 456, 168, 24);
    selectedTagLabel_ = makeLabel(this, "标签8", QString(), {0, 480, 256, 24});
    clearButton_ = makeButton(this, "按钮4", QStringLiteral("清空"), {256, 480, 88, 24});
    copyTagSetButton_ = makeButton(this, "按钮3", QStringLiteral("复制"), {344, 480, 88, 24});

    // The search panel lies over the category and tag lists while it is open.
    searchPanel_ = new SearchPanel(this);
    searchPanel_->setGeometry(0, 24, 256, 456);
    // So does the history panel, in the same place.
    historyPanel_ = new HistoryPanel(this);
    historyPanel_->setGeometry(0, 24, 256, 456);
    const QString findHint =
        QStringLiteral("按 Ctrl+F 搜索所有数据库的tag（英文、中文、拼音、备注）");
    tagList_->setToolTip(findHint);
    tagCaption_->setToolTip(findHint);

    // Overlapping captions stay under the controls that cover them.
    categoryCaption_->lower();
    tagCaption_->lower();
}

} // namespace dedidore
