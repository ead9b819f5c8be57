/*
 * Splits a batch plan among processes that each run one share of it. ParseShard reads "K/N".
 * ShardOfGroup hashes the smallest path in a group and takes the result modulo the count.
 * SelectShard keeps the files of matching groups in their original order and renumbers the indices
 * in groups and collisions to match.
 */
#include "core/batch/shards.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <map>

#include "core/native_path.h"

namespace marquetta {

namespace {

// 64-bit FNV-1a: small, fixed for all time, the same on every machine.
std::uint64_t StableHash(const QByteArray& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        // The byte is widened as unsigned, so bytes above 127 hash the same whether char is signed
        // or not.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::optional<Shard> ParseShard(const QString& text) {
    // At most nine digits, so toInt cannot overflow an int.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,9})/(\\d{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    const Shard shard{match.captured(1).toInt(), match.captured(2).toInt()};
    // "0/0" and "3/3" are refused; "2/3" and " 2/3 " are accepted, because the text is trimmed
    // first.
    if (shard.Count < 1 || shard.Index >= shard.Count) return std::nullopt;
    return shard;
}

int ShardOfGroup(const BatchPlan& plan, qsizetype group, int count) {
    QByteArray smallest;
    bool first = true;
    for (int index : plan.Groups[group]) {
        const PlannedFile& file = plan.Files[index];
        // Under an output folder a source goes by its place there, which is
        // the same wherever a machine mounts the pictures.
        const QByteArray bytes =
            EncodeNativePath(file.Place.Folder.isEmpty() ? file.Source : file.Place.Relative);
        // The byte-wise minimum does not depend on the order of files within the group.
        if (first || bytes < smallest) smallest = bytes;
        first = false;
    }
    // A parsed count is at least 1, so the modulo never divides by zero.
    return static_cast<int>(StableHash(smallest) % static_cast<std::uint64_t>(count));
}

BatchPlan SelectShard(const BatchPlan& plan, Shard shard) {
    std::vector<bool> kept(static_cast<size_t>(plan.Files.size()), false);
    for (qsizetype group = 0; group < plan.Groups.size(); ++group) {
        // Whole groups are kept or dropped, so files that share a result stay together.
        if (ShardOfGroup(plan, group, shard.Count) != shard.Index) continue;
        for (int index : plan.Groups[group]) kept[static_cast<size_t>(index)] = true;
    }
    BatchPlan selected;
    std::map<int, int> renumbered;
    for (int index = 0; index < plan.Files.size(); ++index) {
        if (!kept[static_cast<size_t>(index)]) continue;
        renumbered[index] = static_cast<int>(selected.Files.size());
        selected.Files << plan.Files[index];
    }
    const auto renumber = [&renumbered](const QList<int>& indices) {
        QList<int> result;
        for (int index : indices) result << renumbered.at(index);
        return result;
    };
    for (const QList<int>& group : plan.Groups) {
        // A group is kept or dropped whole, so its first member decides for all of it.
        if (kept[static_cast<size_t>(group.first())]) selected.Groups << renumber(group);
    }
    for (const Collision& collision : plan.Collisions) {
        // A collision's files lie in one group, so one writer decides whether the whole collision
        // is kept.
        const int any = collision.Writers.first();
        if (kept[static_cast<size_t>(any)]) {
            selected.Collisions << Collision{collision.File, renumber(collision.Writers),
                                             renumber(collision.Readers)};
        }
    }
    return selected;
}

}  // namespace marquetta
