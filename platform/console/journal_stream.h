#pragma once

namespace harkdeck {

// Whether the descriptor is the stream systemd connected to its journal, as
// named in JOURNAL_STREAM ("device:inode"). The journal dates every line it
// takes, so a line written there needs no date of its own. The variable alone
// is not enough: a child of a service inherits it with other streams.
bool IsJournalStream(int fd);

}  // namespace harkdeck
