// The results list's rows: SQL lines kept as UTF-8 in one growing buffer with an offset per
// line, so a million lines cost little more than their text. Views get QStrings made on demand
// for the rows they show.
#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sw::results {

class ResultsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ResultsModel(QObject* parent = nullptr);

    // Adds a line after the last one. Views learn of added lines at the next publish(), so a
    // long run does not make them update once per line.
    void append(std::string_view line);
    // Tells views about every line appended since the last publish.
    void publish();
    // Removes every line at once.
    void clear();
    // Removes one line (0-based); the others keep their order.
    void removeLine(int row);

    // The lines views know of; lines appended but not yet published are not counted.
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setHeading(const QString& heading);

    // The UTF-8 text of a published line (0-based).
    [[nodiscard]] std::string_view line(int row) const;

private:
    std::string m_text;             // every line, back to back
    std::vector<uint64_t> m_starts; // start of each line in m_text; one more entry marks the end
    int m_published = 0;
    QString m_heading;
};

} // namespace sw::results
