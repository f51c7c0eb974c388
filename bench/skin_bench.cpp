// The skin getters over a fixed skin of 200 nodes with 5 to 20 keys each (integers, points and
// strings; one lookup in five a miss), against per-node std::unordered_map lookups of the same
// names, which is what a plain program would keep the same attributes in.
//
// skin_names: loading a 2 MB skin whose 256,000 attributes have some 30,000 distinct names, each a
// long one (the suffixes of one 30,000-unit name), against loading the same skin whose attributes
// share four of those names: the check of the names must not cost more for more of them.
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

// The header, the long name and the node names, then 32 named nodes of 8,000 integers each.
std::string names_skin(int distinct_names)
{
    constexpr int name_units = 30000;
    constexpr int nodes = 32;
    constexpr int entries = 8000;
    std::string bytes = write_skin(SkinSpec {}).bytes.substr(0, 92);
    std::size_t const long_name = bytes.size();
    bytes.append(std::size_t(2 * name_units), 'a');
    for (std::size_t i = long_name + 1; i < bytes.size(); i += 2)
        bytes[i] = '\0';
    bytes.append(2, '\0');
    std::vector<std::int32_t> node_names;
    for (int n = 0; n < nodes; ++n) {
        node_names.push_back(std::int32_t(bytes.size()));
        for (char c : { 'N', char('A' + n / 10), char('A' + n % 10) }) {
            bytes += c;
            bytes += '\0';
        }
        bytes.append(2, '\0');
    }
    std::size_t previous_entry = 0;
    std::uint16_t const record_size = 16 + 8 * entries;
    std::int64_t used = 0;
    for (int n = 0; n < nodes; ++n) {
        std::size_t const entry = bytes.size();
        bytes.append(12 + record_size, '\0');
        put_i32(bytes, entry, -1);
        put_i32(bytes, entry + 4, -1);
        put_i32(bytes, entry + 8, node_names[std::size_t(n)]);
        put_i32(bytes, n == 0 ? 72 : previous_entry + 4, std::int32_t(entry));
        std::size_t const record = entry + 12;
        for (int i = 0; i < 7; ++i)
            put_u16(bytes, record + 2 * std::size_t(i), i == 0 ? 16 : record_size);
        // The names in turn, each the suffix of length 1 + k * spacing; in name order (shorter
        // first) within the node.
        std::vector<int> lengths;
        for (int e = 0; e < entries; ++e)
            lengths.push_back(1 + int(used++ % distinct_names) * (name_units / distinct_names));
        std::sort(lengths.begin(), lengths.end());
        for (int e = 0; e < entries; ++e) {
            std::size_t const at = record + 16 + 8 * std::size_t(e);
            put_u16(bytes, at, std::uint16_t(long_name + 2 * std::size_t(name_units - lengths[std::size_t(e)])));
            put_i32(bytes, at + 4, e);
        }
        previous_entry = entry;
    }
    put_i32(bytes, 84, std::int32_t(bytes.size()));
    return bytes;
}

bench::Body load_names_skin(int distinct_names, std::u16string file)
{
    return [distinct_names, file](benchmark::State& state) {
        bench::BenchPhone const phone;
        std::string const host = device::host_path(file);
        std::ofstream(host, std::ios::binary) << names_skin(distinct_names);
        for (auto _ : state) {
            PropertiesImpl skin(file, ScreenMetrics {});
            // Every node holds the shortest name used, "a".
            if (!skin.has_skin() || skin.get_int(skin.find_node(u"NAA"), u"a", -1) < 0) {
                state.SkipWithError("the skin did not load");
                break;
            }
        }
    };
}

bench::Comparison const skin_names("skin_names", load_names_skin(30000, u"\\Temp\\many_names.skin"),
    load_names_skin(4, u"\\Temp\\few_names.skin"));

} // namespace
