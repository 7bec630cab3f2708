// The client's side of a long list: decoding a 100,000-row, 10-column packet and loading it
// into the list grid, the resident memory that costs, and the time to paint the grid at
// positions across the list (the grid paints only the rows in view), and sorting it by a text
// and a date column. Prints its figures.

#include "ClientDataset.h"
#include "DataPacket.h"
#include "PacketMemory.h"
#include "QkGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>

namespace {

/// Resident memory of this process in MiB, from /proc.
double ResidentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

/// A list such as the vehicle list answers: codes, names, plates, numbers, dates.
fleet::rpc::DataPacket MakePacket(int rows) {
    using fleet::Variant;
    fleet::rpc::DataPacket packet;
    const char* names[] = {"编号",     "车牌号", "单位名称", "部门",   "品牌型号",
                           "行驶里程", "油耗",   "购置日期", "驾驶员", "备注"};
    const char* types[] = {"text",    "text",  "text", "text", "text",
                           "integer", "float", "date", "text", "text"};
    for (int c = 0; c < 10; ++c)
        packet.columns.push_back({QString::fromUtf8(names[c]), QString::fromUtf8(types[c])});
    packet.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::vector<Variant> row;
        row.reserve(10);
        row.emplace_back(std::string("C") + std::to_string(100000 + r));
        row.emplace_back("京A·" + std::to_string(10000 + r % 90000));
        row.emplace_back(std::string("市交通局第") + std::to_string(r % 7) + "车队");
        row.emplace_back(std::string("后勤保障部"));
        row.emplace_back(std::string("大众帕萨特 1.8T"));
        row.emplace_back(static_cast<std::int64_t>(12000 + r * 7 % 300000));
        row.emplace_back(8.5 + (r % 40) / 10.0);
        row.emplace_back(std::string("2024-0") + std::to_string(1 + r % 9) + "-1" +
                         std::to_string(r % 10));
        row.emplace_back(std::string("张") + std::to_string(r % 300));
        row.emplace_back(r % 3 ? std::string() : std::string("年检已完成，保险到期前提醒"));
        packet.rows.push_back(std::move(row));
    }
    return packet;
}

} // namespace

int main(int argc, char** argv) {
    // As the server and the client do.
    fleet::rpc::KeepPacketMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    QByteArray payload = fleet::rpc::EncodeDataPacket(MakePacket(rows));
    fleet::client::TQkGrid grid;
    grid.resize(1200, 700);
    grid.show();
    QCoreApplication::processEvents();
    const double rssBefore = ResidentMiB();

    QElapsedTimer timer;
    timer.start();
    {
        fleet::rpc::DataPacket packet;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.constData());
        QString error;
        if (!fleet::rpc::DecodeDataPacket({bytes, static_cast<std::size_t>(payload.size())}, packet,
                                          &error)) {
            std::fprintf(stderr, "decode failed: %s\n", error.toUtf8().constData());
            return 1;
        }
        const double decodeMs = timer.nsecsElapsed() / 1e6;
        grid.dataset().load(std::move(packet));
        const double loadMs = timer.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        const double totalMs = timer.nsecsElapsed() / 1e6;
        std::printf("rows %d x 10 columns, packet %.1f MiB\n", rows, payload.size() / 1048576.0);
        std::printf("decode %.0f ms, model build %.0f ms, first layout %.0f ms: total %.0f ms\n",
                    decodeMs, loadMs - decodeMs, totalMs - loadMs, totalMs);
    }
    payload = QByteArray();
    const double rssAfter = ResidentMiB();
    std::printf("resident memory: %.0f MiB before, %.0f MiB with the list loaded (+%.0f MiB)\n",
                rssBefore, rssAfter, rssAfter - rssBefore);

    // Paint the grid at 50 positions spread over the list, as fast scrolling would.
    QScrollBar* bar = grid.view()->verticalScrollBar();
    const int frames = 50;
    timer.restart();
    for (int i = 0; i < frames; ++i) {
        bar->setValue(bar->maximum() * i / (frames - 1));
        QPixmap frame = grid.view()->viewport()->grab();
        (void)frame;
    }
    std::printf("scrolling: %.1f ms per painted screen (%d positions)\n",
                timer.nsecsElapsed() / 1e6 / frames, frames);

    // Sorting by a text column and by a date column, as a click on their headers does, and
    // the sums of the footer after each.
    for (int column : {2, 7}) {
        timer.restart();
        grid.view()->sortByColumn(column, Qt::AscendingOrder);
        QPixmap frame = grid.view()->viewport()->grab();
        (void)frame;
        std::printf("sort by column %d and paint: %.0f ms\n", column, timer.nsecsElapsed() / 1e6);
    }
    return 0;
}
