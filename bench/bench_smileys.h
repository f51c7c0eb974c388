// The install folder's smiley set on the benchmarks' phone: copied there on first use, read once.
#pragma once

class SmileySet;

namespace bench {

SmileySet& installed_smileys();

} // namespace bench
