// The captions MainWindow shows once started.
#include <QAbstractButton>
#include <QGroupBox>
#include <string>

#include "main/main_window_fixture.h"

namespace dedidore::test {
namespace {

// What a captioned control shows, in UTF-8.
std::string captionOf(const QWidget* widget) {
    // Tries label, then button, then group box; any other type gets a text that matches no
    // caption, so an unexpected type fails rather than passes.
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // toStdString() gives UTF-8, matching the u8 captions in the table.
        return label->text().toStdString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text().toStdString();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return group->title().toStdString();
    }
    return "(a control without a caption)";
}

TEST_F(MainWindowTest, EveryControlShowsItsCaption) {
    start();
    struct Case {
        const char* name;
        const char8_t* caption;
    };
    // 标签10 and 标签8 hold data rather than captions; their tests are elsewhere.
    const Case cases[] = {
        {"标签5", u8"数据库"},     {"按钮6", u8"新建"},   {"按钮11", u8"刷新"},
        {"标签4", u8"tag集"},      {"标签7", u8"强调符"}, {"标签2", u8"参考图(双击全屏，ESC退出)"},
        {"标签9", u8"第二参考:"},  {"按钮13", u8"更改"},  {"分组框1", u8"工具"},
        {"按钮5", u8"合并数据库"}, {"标签1", u8"分类"},   {"按钮1", u8"添加"},
        {"标签3", u8"tag"},        {"按钮2", u8"添加"},   {"按钮8", u8"上一张"},
        {"按钮7", u8"下一张"},     {"按钮9", u8"替换"},   {"按钮10", u8"复制"},
        {"按钮12", u8"添加"},      {"按钮14", u8"删除"},  {"标签6", u8"备注"},
        {"按钮4", u8"清空"},       {"按钮3", u8"复制"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* widget = control<QWidget>(c.name);
        // ASSERT ends the case when no control has that name, before captionOf is called.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(captionOf(widget), reinterpret_cast<const char*>(c.caption));
    }
}

} // namespace
} // namespace dedidore::test
