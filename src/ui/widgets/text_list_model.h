// The entries of a list box as the GBK texts the box already holds: a list
// of a hundred thousand names costs no copy and no conversion up front, and
// a row's text is made only when the view or a procedure asks for it (the
// view asks for the rows it shows).
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <memory>

#include "text/text.h"

namespace dedidore {

class TextListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setTexts(std::shared_ptr<const TextArray> gbkTexts);

    QString text(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Every entry may be dragged; whether a drag starts is the view's choice.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::shared_ptr<const TextArray> texts_ = std::make_shared<const TextArray>();
};

} // namespace dedidore
