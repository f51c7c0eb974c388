// The skin getters over a fixed skin of 200 nodes with 5 to 20 keys each (integers, points and
// strings; one lookup in five a miss), against per-node std::unordered_map lookups of the same
// names, which is what a plain program would keep the same attributes in.
#include "bench_device.h"
#include "compare.h"

#include "toolkit/skin/skin_bytes.h"

#include <toolkit/skin/properties.h>

#include <device/control.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

using namespace skin_test;

constexpr int node_count = 200;

struct Lookup {
    int kind; // 0 integer, 1 point, 2 string
    std::u16string name;
};

struct BenchSkin {
    SkinSpec layout;
    std::vector<std::vector<Lookup>> lookups; // per node, in order
};

std::u16string key_name(int node, int key) { return u"key_" + std::u16string(1, char16_t(u'a' + key % 26)) + u"_" + std::u16string(1, char16_t(u'A' + (node + key) % 26)) + std::u16string(std::size_t(key % 4), u'x'); }

BenchSkin const& bench_skin()
{
    static BenchSkin const skin = [] {
        BenchSkin made;
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int n = 0; n < node_count; ++n) {
            NodeSpec node;
            std::vector<Lookup> lookups;
            int const keys = 5 + int(next() % 16);
            for (int k = 0; k < keys; ++k) {
                std::u16string const name = key_name(n, k);
                int const kind = int(next() % 3);
                if (kind == 0)
                    node.integers.push_back({ name, std::int32_t(next()) });
                else if (kind == 1)
                    node.points.push_back({ name, std::int16_t(next() % 1000), std::int16_t(next() % 1000) });
                else
                    node.strings.push_back({ name, std::int32_t(made.layout.strings.size()) });
                if (kind == 2)
                    made.layout.strings.push_back(u"text " + name);
                lookups.push_back({ kind, name });
                // One lookup in five is a miss.
                if (k % 4 == 3)
                    lookups.push_back({ kind, name + u"_missing" });
            }
            auto by_name = [](auto& entries) {
                std::sort(entries.begin(), entries.end(), [](auto const& a, auto const& b) { return a.name < b.name; });
            };
            by_name(node.integers);
            by_name(node.points);
            by_name(node.strings);
            // Zero-padded, so the names sort in the order the nodes are made.
            std::u16string node_name = u"Node" + std::u16string(1, char16_t(u'0' + n / 100)) + std::u16string(1, char16_t(u'0' + n / 10 % 10)) + std::u16string(1, char16_t(u'0' + n % 10));
            made.layout.nodes.push_back({ node_name, node });
            made.lookups.push_back(lookups);
        }
        return made;
    }();
    return skin;
}

// On the selected phone.
std::unique_ptr<PropertiesImpl> load_bench_skin()
{
    std::ofstream(device::host_path(u"\\Temp\\bench.skin"), std::ios::binary) << write_skin(bench_skin().layout).bytes;
    return std::make_unique<PropertiesImpl>(u"\\Temp\\bench.skin", ScreenMetrics {});
}

void ours(benchmark::State& state)
{
    bench::BenchPhone const phone;
    auto skin = load_bench_skin();
    BenchSkin const& bench = bench_skin();
    std::vector<SkinNodeRecord const*> nodes;
    for (auto const& named : bench.layout.nodes)
        nodes.push_back(skin->find_node(named.name));
    std::u16string const empty;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            for (Lookup const& lookup : bench.lookups[n]) {
                if (lookup.kind == 0)
                    sum += skin->get_int(nodes[n], lookup.name, 0);
                else if (lookup.kind == 1)
                    sum += skin->get_point(nodes[n], lookup.name, {}).x;
                else
                    sum += std::int64_t(skin->get_string(nodes[n], lookup.name, empty).size());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The same attributes in a map per node and kind, keyed by views of names kept alive alongside.
void reference(benchmark::State& state)
{
    BenchSkin const& bench = bench_skin();
    struct Maps {
        std::unordered_map<std::u16string_view, std::int32_t> integers;
        std::unordered_map<std::u16string_view, Point> points;
        std::unordered_map<std::u16string_view, std::u16string> strings;
    };
    std::vector<Maps> maps(bench.layout.nodes.size());
    for (std::size_t n = 0; n < bench.layout.nodes.size(); ++n) {
        NodeSpec const& node = bench.layout.nodes[n].node;
        for (auto const& a : node.integers)
            maps[n].integers[a.name] = a.value;
        for (auto const& a : node.points)
            maps[n].points[a.name] = { a.x, a.y };
        for (auto const& a : node.strings)
            maps[n].strings[a.name] = bench.layout.strings[std::size_t(a.index)];
    }
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t n = 0; n < maps.size(); ++n) {
            for (Lookup const& lookup : bench.lookups[n]) {
                if (lookup.kind == 0) {
                    auto it = maps[n].integers.find(lookup.name);
                    sum += it == maps[n].integers.end() ? 0 : it->second;
                } else if (lookup.kind == 1) {
                    auto it = maps[n].points.find(lookup.name);
                    sum += it == maps[n].points.end() ? 0 : it->second.x;
                } else {
                    auto it = maps[n].strings.find(lookup.name);
                    sum += it == maps[n].strings.end() ? 0 : std::int64_t(it->second.size());
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

bench::Comparison const skin_getters("skin_getters", ours, reference);

} // namespace
