// A one-column list of texts with a column heading.
#pragma once

#include <QStringListModel>

namespace sw::app {

class HeaderedListModel final : public QStringListModel {
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;

    void setHeading(const QString& heading)
    {
        m_heading = heading;
        emit headerDataChanged(Qt::Horizontal, 0, 0);
    }
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
            return m_heading;
        return QStringListModel::headerData(section, orientation, role);
    }
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QStringListModel::flags(index) & ~Qt::ItemIsEditable & ~Qt::ItemIsDropEnabled;
    }

private:
    QString m_heading;
};

} // namespace sw::app
