// A benchmark run's phone holding the install folder's smiley set, copied there and read from it.
#pragma once

#include "bench_device.h"

#include <toolkit/rich/smiley_set.h>

#include <memory>

namespace bench {

class SmileyPhone {
public:
    SmileyPhone();
    SmileyPhone(SmileyPhone const&) = delete;
    SmileyPhone& operator=(SmileyPhone const&) = delete;

    SmileySet& smileys() { return *m_smileys; }

private:
    BenchPhone m_phone;
    std::unique_ptr<SmileySet> m_smileys;
};

} // namespace bench
