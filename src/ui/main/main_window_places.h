// Where every control of MainWindow stands at a given client size: the
// fixed 920 x 504 layout, and how it grows when the window is resizable.
// Plain geometry, apart from the widgets, so every size can be checked.
#pragma once

#include <QRect>
#include <QSize>

namespace dedidore {

struct MainWindowPlaces {
    QRect databaseCaption;     // 标签5
    QRect databaseList;        // 组合框1
    QRect newDatabaseButton;   // 按钮6
    QRect refreshButton;       // 按钮11
    QRect tagSetCaption;       // 标签4
    QRect emphasisCaption;     // 标签7
    QRect emphasisChooser;     // 组合框2
    QRect tagSetBox;           // 编辑框1
    QRect pictureCaption;      // 标签2
    QRect secondFolderCaption; // 标签9
    QRect secondFolderLabel;   // 标签10
    QRect changeFolderButton;  // 按钮13
    QRect toolsGroup;          // 分组框1
    QRect categoryCaption;     // 标签1
    QRect addCategoriesButton; // 按钮1
    QRect tagCaption;          // 标签3
    QRect addTagsButton;       // 按钮2
    QRect picture;             // 图片框1
    QRect categoryList;        // 列表框1
    QRect tagList;             // 列表框2
    QRect imageList;           // 列表框3
    QRect previousButton;      // 按钮8
    QRect nextButton;          // 按钮7
    QRect promptBox;           // 编辑框2
    QRect replaceButton;       // 按钮9
    QRect copyPromptButton;    // 按钮10
    QRect appendPromptButton;  // 按钮12
    QRect deleteButton;        // 按钮14
    QRect remarkCaption;       // 标签6
    QRect remarkBox;           // 编辑框3
    QRect selectedTagLabel;    // 标签8
    QRect clearButton;         // 按钮4
    QRect copyTagSetButton;    // 按钮3
    QRect panels;              // the search and history panels, over the two lists
};

inline constexpr QSize kFixedClientSize{920, 504};
inline constexpr int kRemarkBoxHeight = 24;

// The places at a client size (never less than 920 x 504: a smaller size is
// laid out as that). The extra width goes to the picture and the prompt box
// under it, the extra height to the category, tag and image lists, the tag
// set and the picture; what stands right of or below them moves along.
// remarkHeight is the height the remark box needs for its text; when it is
// more than the fixed 24 pixels, the tag list gives up what it takes.
MainWindowPlaces mainWindowPlaces(QSize client, int remarkHeight = kRemarkBoxHeight);

} // namespace dedidore
