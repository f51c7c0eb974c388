// Tables: the message stores and recipients (rows read when the table is made) and a folder's
// contents (read page by page, one query for the rows each QueryRows returns).
#pragma once

#include "message_db.h"
#include "object.h"

#include <memory>
#include <vector>

namespace device::mapi {

// A source gives its row count (negative on failure), forgets where a read ended when the table
// seeks, and packs up to `count` rows from `position` into a row set for FreeProws (null when
// memory runs out).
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
    SRowSet* read(ULONG position, ULONG count);

private:
    std::vector<PropList> m_rows;
};

// A folder's messages up to the newest id when the table was made, in id order, each row its
// entry id. Reading on from where the last page ended continues after its last id, so only the
// rows returned are read.
class FolderContents {
public:
    FolderContents(std::shared_ptr<MessageDb> db, std::int64_t folder);
    std::int64_t count();
    void seek() { m_continues = false; }
    SRowSet* read(ULONG position, ULONG count);

private:
    std::shared_ptr<MessageDb> m_db;
    std::int64_t m_folder { 0 };
    std::int64_t m_newest { 0 };
    bool m_continues { false };
    std::int64_t m_last_id { 0 };
};

using RowTable = Table<RowList>;
using ContentsTable = Table<FolderContents>;

} // namespace device::mapi
