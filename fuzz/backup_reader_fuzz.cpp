// A backup file through the reading half of a restore: lines, header, rows.
// The columns a restore fills come from the header's own names, as they
// would for a table that has every one of them.
#include "core/errors.h"
#include "db/backup_header.h"
#include "db/backup_line_reader.h"
#include "db/backup_row_decoder.h"
#include "db/windows_1252.h"

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    kv::BackupLineReader reader(device);
    QByteArrayView line;
    bool terminated = false;
    try {
        if (!reader.next(line, terminated) || !terminated) {
            return 0;
        }
        const QByteArray columnLine = line.toByteArray();
        if (!reader.next(line, terminated) || !terminated) {
            return 0;
        }
        const QByteArray typeLine = line.toByteArray();
        const kv::BackupHeader header = kv::BackupHeader::parse(columnLine, typeLine);
        // A header written back must read as the same header.
        const kv::BackupHeader again =
            kv::BackupHeader::parse(header.columnLine(), header.typeLine());
        if (again.separator() != header.separator() ||
            again.columns().size() != header.columns().size()) {
            std::abort();
        }
        for (std::size_t i = 0; i < header.columns().size(); ++i) {
            if (again.columns()[i].name != header.columns()[i].name ||
                again.columns()[i].typeCode != header.columns()[i].typeCode) {
                std::abort();
            }
        }
        std::vector<int> fileColumns;
        for (int i = 0; i < static_cast<int>(header.columns().size()); ++i) {
            kv::BackupHeader::ServerTypeFor(header.columns()[static_cast<std::size_t>(i)]);
            if (header.columns()[static_cast<std::size_t>(i)].name != QLatin1String("serial")) {
                fileColumns.push_back(i);
            }
        }
        const kv::BackupRowDecoder decoder(header, fileColumns);
        QByteArray row;
        while (reader.next(line, terminated)) {
            kv::DecodeWindows1252(line);
            row.clear();
            try {
                decoder.decode(line, row);
            } catch (const kv::Error&) {
                // A damaged line is reported by the restore; keep reading to cover the rest.
            }
        }
    } catch (const kv::Error&) {
        // Damaged files are refused with a message; that is the expected outcome.
    }
    return 0;
}
