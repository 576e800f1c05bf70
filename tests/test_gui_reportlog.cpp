// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/reportmodel.h"
#include "engine/passstate.h"
#include "gui/reportlog.h"

#include <QFontMetrics>
#include <QStatusBar>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

using scan::ReportLog;
using scan::ShortenPathToWidth;

namespace {

int eightPerCharacter(const QString& text) {
    return static_cast<int>(text.size()) * 8;
}

TEST(ShortenPathToWidth, ReplacesLeadingFoldersUntilThePathFits) {
    struct Row {
        const char* label;
        QString path;
        int width;
        QString expected;
    };
    const QString deep = QStringLiteral("C:\\Windows\\Temp\\Sub\\Deep"); // 24 characters
    const std::vector<Row> rows = {
        {"fits exactly", deep, 192, deep},
        {"first cut", deep, 191, QStringLiteral("C:\\...\\Temp\\Sub\\Deep")},
        {"first cut, lower bound", deep, 160, QStringLiteral("C:\\...\\Temp\\Sub\\Deep")},
        {"second cut", deep, 159, QStringLiteral("C:\\...\\Sub\\Deep")},
        {"third cut", deep, 119, QStringLiteral("C:\\...\\Deep")},
        {"drive dropped", deep, 87, QStringLiteral("...\\Deep")},
        {"last component", deep, 63, QStringLiteral("Deep")},
        {"last component even when too wide", deep, 5, QStringLiteral("Deep")},
        {"folder under the root", QStringLiteral("C:\\Temp"), 55, QStringLiteral("C:Temp")},
        {"folder under the root, then alone", QStringLiteral("C:\\Temp"), 47,
         QStringLiteral("Temp")},
        {"short path fits", QStringLiteral("C:\\a\\b"), 1000, QStringLiteral("C:\\a\\b")},
        {"long last component", QStringLiteral("C:\\a\\VeryLongFolderName"), 40,
         QStringLiteral("VeryLongFolderName")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ShortenPathToWidth(row.path, row.width, eightPerCharacter).toStdString(),
                  row.expected.toStdString());
    }
}

class ReportLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = std::make_unique<scan::ReportModel>();
        grid = std::make_unique<QTableView>();
        grid->setModel(model.get());
        grid->setColumnWidth(0, ReportLog::DefaultColumnWidth);
        grid->resize(467, 173);
        status = std::make_unique<QStatusBar>();
        status->resize(530, 22);
        log = std::make_unique<ReportLog>(*grid, *model, *status);
    }
    QStringList lines() const {
        QStringList out;
        for (int row = 0; row < model->rows(); ++row)
            out << model->line(row);
        return out;
    }

    std::unique_ptr<scan::ReportModel> model;
    std::unique_ptr<QTableView> grid;
    std::unique_ptr<QStatusBar> status;
    std::unique_ptr<ReportLog> log;
};

TEST_F(ReportLogTest, FirstLineReusesTheEmptyFirstRow) {
    EXPECT_EQ(model->rows(), 1);
    log->AppendReportLine(QStringLiteral("Нашел: C:\\a.bak"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Нашел: C:\\a.bak")});
    log->AppendReportLine(QStringLiteral("второй"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Нашел: C:\\a.bak"), QStringLiteral("второй")}));

    log->ClearReport();
    EXPECT_EQ(lines(), QStringList{QString()});
    log->AppendReportLine(QStringLiteral("again"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("again")});
}

TEST_F(ReportLogTest, OpenRowShowsAnEmptyRowUntilItIsFilled) {
    log->AppendReportLine(QStringLiteral("one"));
    log->OpenReportRow();
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("one"), QString()}));
    log->FillLastReportRow(QStringLiteral("two"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

TEST_F(ReportLogTest, EmptyFirstCellMeansNoNewRow) {
    // A report whose first cell is empty but which has more rows: the line goes to the last.
    model->setRows(3);
    log->AppendReportLine(QStringLiteral("tail"));
    EXPECT_EQ(lines(), (QStringList{QString(), QString(), QStringLiteral("tail")}));
}

TEST_F(ReportLogTest, ColumnWidensFromFiftyEightCharactersAndNeverShrinks) {
    struct Step {
        int length;
        int width;
    };
    for (const Step step : {Step{57, 463}, Step{58, 464}, Step{100, 800}, Step{10, 800}}) {
        log->WidenReportColumn(step.length);
        EXPECT_EQ(grid->columnWidth(0), step.width) << step.length;
    }
    log->ClearReport();
    EXPECT_EQ(grid->columnWidth(0), 800);
    EXPECT_EQ(log->widestPath(), 100);
}

TEST_F(ReportLogTest, FollowingMovesToTheLastRowOnlyWhenOn) {
    grid->show();
    for (int i = 0; i < 50; ++i)
        log->AppendReportLine(QString::number(i));
    log->FollowReportTail();
    EXPECT_FALSE(grid->currentIndex().isValid());
    log->setFollowReport(true);
    log->FollowReportTail();
    EXPECT_EQ(grid->currentIndex().row(), 49);
    EXPECT_TRUE(grid->selectionModel()->isSelected(model->index(49, 0)));
    log->setFollowReport(false);
    log->AppendReportLine(QStringLiteral("50"));
    log->FollowReportTail();
    EXPECT_EQ(grid->currentIndex().row(), 49);
}

TEST_F(ReportLogTest, ScanFolderIsShortenedToTheStatusLine) {
    status->resize(200, 22);
    const QFontMetrics metrics(status->font());
    const QString path =
        QStringLiteral("C:\\Program Files\\Some Vendor\\Some Product\\Cache\\Deep");
    log->ShowScanFolder(path);
    const QString shown = status->currentMessage();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Deep")));
    EXPECT_LE(metrics.horizontalAdvance(shown), 200 - ReportLog::StatusMargin);
    EXPECT_EQ(shown, ShortenPathToWidth(path, 140, [&](const QString& text) {
                  return metrics.horizontalAdvance(text);
              }));
    log->ClearStatusLine();
    EXPECT_TRUE(status->currentMessage().isEmpty());
}

TEST(ReportModel, HoldsAMillionLines) {
    scan::ReportModel model;
    for (int i = 0; i < 1'000'000; ++i) {
        model.setRows(i + 1);
        model.setLastLine(QStringLiteral("Нашел: C:\\folder\\file%1.tmp").arg(i));
    }
    EXPECT_EQ(model.rows(), 1'000'000);
    EXPECT_EQ(model.line(123'456), QStringLiteral("Нашел: C:\\folder\\file123456.tmp"));
    EXPECT_EQ(model.data(model.index(999'999, 0)).toString(),
              QStringLiteral("Нашел: C:\\folder\\file999999.tmp"));
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

} // namespace
