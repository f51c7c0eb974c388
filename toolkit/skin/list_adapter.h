// What a vertical list asks of the code that owns its items: a row for an item, and what to do
// when one is chosen. It stands alone (no ElementListener base).
#pragma once

#include <memory>

class ListRow;
class VListElement;

class ListAdapter {
public:
    virtual ~ListAdapter() = default;
    virtual void row_chosen(VListElement& list, int index) = 0;
    // A new row for the item, or none.
    virtual std::unique_ptr<ListRow> create_row(VListElement& list, int index) = 0;
};
