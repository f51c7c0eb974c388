// Tables: the message stores and recipients (rows read when the table is made) and a folder's
// contents (read page by page, one query for the rows each QueryRows returns).
#pragma once

#include "message_db.h"
#include "object.h"

#include <memory>
#include <vector>

namespace device::mapi {

// A source gives its row count (negative on failure), forgets where a read ended when the table
// seeks, and packs up to `count` rows from `position` into a row set for FreeProws (S_OK, or the
// failure with no row set).
template<typename Source>
class Table final : public Object<IMAPITable> {
public:
    explicit Table(Source source) : m_source(std::move(source)) { }

    HRESULT GetRowCount(ULONG flags, ULONG* count) override;
    HRESULT SeekRow(BOOKMARK origin, LONG rows, LONG* rows_sought) override;
    HRESULT QueryRows(LONG count, ULONG flags, SRowSet** rows) override;

private:
    bool implements(REFIID iid) const override { return iid == IID_IMAPITable; }

    Source m_source;
    ULONG m_position { 0 };
};

// Rows held in memory.
class RowList {
public:
    explicit RowList(std::vector<PropList> rows) : m_rows(std::move(rows)) { }
    std::int64_t count() { return static_cast<std::int64_t>(m_rows.size()); }
    void seek() { }
    HRESULT read(ULONG position, ULONG count, SRowSet** rows);

private:
    std::vector<PropList> m_rows;
};

// The messages a folder held when the table was made (a store snapshot), in id order, each row
// its entry id: later arrivals and moves do not change it, and a message deleted since stays a
// row whose entry id no longer opens. Reading on from where the last page ended continues after
// its last id, so only the rows returned are read.
class FolderContents {
public:
    FolderContents(std::shared_ptr<MessageDb> db, std::int64_t folder, std::int64_t snapshot)
        : m_db(std::move(db))
        , m_folder(folder)
        , m_snapshot(snapshot)
    {
    }
    std::int64_t count();
    void seek() { m_continues = false; }
    HRESULT read(ULONG position, ULONG count, SRowSet** rows);

private:
    std::shared_ptr<MessageDb> m_db;
    std::int64_t m_folder { 0 };
    std::int64_t m_snapshot { 0 };
    bool m_continues { false };
    std::int64_t m_last_id { 0 };
};

using RowTable = Table<RowList>;
using ContentsTable = Table<FolderContents>;

} // namespace device::mapi
