/*
 * Builds the comparison dialog in its constructor. CompareWithFile reads the file once; its rows
 * fill a three-column read-only table, its summary fills a label above the table, and its
 * difference count is kept for Differences(). Nothing is sent, and the single Close button ends
 * the dialog.
 */
#include "qt/CompareDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frontend/Comparison.h"
#include "qt/DialogBuilder.h"
#include "qt/FileChoosers.h"

CompareDialog::CompareDialog(const QString& path, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("compare"));
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Compare - ") + LoadQString(135));
    // The path goes to the reader in the file system's own encoding, the same one
    // MainDialog::ShowComparison decoded it from.
    const Comparison comparison = CompareWithFile(QFile::encodeName(path).constData());
    differences = comparison.differences;

    // The table always has kFileValueCount rows, and each row reads comparison.rows[row], so rows
    // must hold at least that many entries.
    auto* table = new QTableWidget(kFileValueCount, 3, this);
    table->setObjectName(QStringLiteral("values"));
    table->setAccessibleName(QString::fromUtf8(kComparisonTableName));
    table->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("File"), QStringLiteral("Controller")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < kFileValueCount; ++row) {
        const ComparisonRow& r = comparison.rows[row];
        QTableWidgetItem* items[] = {new QTableWidgetItem(QString::fromStdString(r.caption)),
                                     new QTableWidgetItem(QString::fromStdString(r.fileValue)),
                                     new QTableWidgetItem(QString::fromStdString(r.controllerValue))};
        for (int column = 0; column < 3; ++column) {
            QTableWidgetItem* item = items[column];
            // Every cell of a row carries the row's differs flag under UserRole, so the marking
            // can be read back without looking at colours or fonts.
            item->setData(Qt::UserRole, r.differs);
            if (r.differs) {
                // Colour and weight reach no screen reader: each cell says it too.
                item->setData(Qt::AccessibleDescriptionRole, QString::fromUtf8(kDiffersText));
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setBackground(QColor(255, 236, 179));
            }
            table->setItem(row, column, item);
        }
    }
    // Columns are sized to their text first, then the last one takes the rest of the width.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    auto* summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setText(QString::fromStdString(comparison.summary));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so exec() ends with Rejected; the result carries no information.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(460, 420);
}
