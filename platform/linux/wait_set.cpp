/*
 * Keeps the descriptors of all waiters in one unbroken array that a poll can take whole, with a
 * block per waiter recording its stretch, and deadlines in a list apart. New descriptors go
 * through MakeRoom, the fill and Written, so that the follower hears the old ones leave before the
 * array changes and the new ones come once they are written. Pointers and spans into these vectors
 * hold only until the next change to the set.
 */
#include "platform/linux/wait_set.h"

#include <algorithm>

namespace sorami {

WaitSet::Block* WaitSet::BlockOf(const Waiter& waiter) {
  for (Block& block : blocks_) {
    if (block.waiter == &waiter) return &block;
  }
  return nullptr;
}

const WaitSet::Block* WaitSet::BlockOf(const Waiter& waiter) const {
  for (const Block& block : blocks_) {
    if (block.waiter == &waiter) return &block;
  }
  return nullptr;
}

WaitSet::Deadline* WaitSet::DeadlineEntry(const Waiter& waiter) {
  for (Deadline& deadline : deadlines_) {
    if (deadline.waiter == &waiter) return &deadline;
  }
  return nullptr;
}

void WaitSet::Tell(const Block& block, bool come) {
  if (follower_ == nullptr || block.followed == Followed::No) return;
  for (std::size_t i = block.first; i < block.first + block.count; ++i) {
    if (come) {
      follower_->Watch(fds_[i], *block.waiter);
    } else {
      follower_->Unwatch(fds_[i], *block.waiter);
    }
  }
}

void WaitSet::Resize(Block& block, std::size_t count) {
  const auto end = fds_.begin() + static_cast<std::ptrdiff_t>(block.first + block.count);
  if (count > block.count) {
    // poll skips a negative descriptor, so a new entry is inert until it is filled.
    fds_.insert(end, count - block.count, pollfd{-1, 0, 0});
  } else {
    fds_.erase(end - static_cast<std::ptrdiff_t>(block.count - count), end);
  }
  // Blocks behind this one move by the difference: with counts 2, 1, 3 they start at 0, 2, 3, and
  // growing the first to 4 moves the others to 4 and 5. This needs the old count, so block.count
  // changes last.
  const auto at = static_cast<std::size_t>(&block - blocks_.data());
  for (std::size_t later = at + 1; later < blocks_.size(); ++later) {
    blocks_[later].first = blocks_[later].first + count - block.count;
  }
  block.count = count;
}

std::span<pollfd> WaitSet::MakeRoom(Waiter& waiter, std::size_t count, Followed followed) {
  Block* block = BlockOf(waiter);
  if (block == nullptr) {
    block = &blocks_.emplace_back();
    block->waiter = &waiter;
    block->first = fds_.size();
  }
  // The follower must hear of the old entries while they and the old followed setting still stand;
  // a new block has none to report.
  Tell(*block, false);
  block->followed = followed;
  Resize(*block, count);
  return {fds_.data() + block->first, count};
}

void WaitSet::Written(Waiter& waiter, std::size_t count) {
  Block& block = *BlockOf(waiter);
  // Room that was not used is cut off: 3 written out of 4 drops the last entry.
  Resize(block, std::min(count, block.count));
  Tell(block, true);
}

void WaitSet::Describe(Waiter& waiter, std::span<const pollfd> fds, Followed followed) {
  Describe(
      waiter, fds.size(),
      [fds](std::span<pollfd> room) {
        std::copy(fds.begin(), fds.end(), room.begin());
        return fds.size();
      },
      followed);
}

void WaitSet::AddDeadline(Waiter& waiter, Clock::time_point due) {
  deadlines_.push_back({&waiter, due});
}

void WaitSet::ClearDeadline(Waiter& waiter) {
  if (Deadline* deadline = DeadlineEntry(waiter)) {
    deadlines_.erase(deadlines_.begin() + (deadline - deadlines_.data()));
  }
}

void WaitSet::Remove(Waiter& waiter) {
  ClearDeadline(waiter);
  Block* block = BlockOf(waiter);
  if (block == nullptr) return;
  Tell(*block, false);
  // Emptying the block first closes its gap in fds_ and shifts the later blocks; erasing it alone
  // would leave their starts wrong.
  Resize(*block, 0);
  blocks_.erase(blocks_.begin() + (block - blocks_.data()));
}

std::span<pollfd> WaitSet::DescriptorsOf(const Waiter& waiter) {
  const Block* block = BlockOf(waiter);
  if (block == nullptr) return {};
  return {fds_.data() + block->first, block->count};
}

std::span<const pollfd> WaitSet::DescriptorsOf(const Waiter& waiter) const {
  const Block* block = BlockOf(waiter);
  if (block == nullptr) return {};
  return {fds_.data() + block->first, block->count};
}

std::optional<WaitSet::Clock::time_point> WaitSet::DeadlineOf(const Waiter& waiter) const {
  for (const Deadline& deadline : deadlines_) {
    if (deadline.waiter == &waiter) return deadline.due;
  }
  return std::nullopt;
}

void WaitSet::Wake(Clock::time_point now) {
  // Counts waiters to wake, not descriptors: two ready descriptors of one waiter add one.
  std::size_t marked = 0;
  for (Block& block : blocks_) {
    pollfd* const end = fds_.data() + block.first + block.count;
    for (pollfd* fd = fds_.data() + block.first; fd != end; ++fd) {
      if (fd->revents == 0) continue;
      // Cleared so that a later Wake without a new poll does not act on an old result.
      fd->revents = 0;
      if (!block.woken) ++marked;
      block.woken = true;
    }
  }
  for (Deadline& deadline : deadlines_) {
    if (deadline.due > now) continue;
    // Once each: one that is ready as well wakes for both.
    const Block* block = BlockOf(*deadline.waiter);
    if (block && block->woken) continue;
    deadline.woken = true;
    ++marked;
  }
  // Each round takes the first waiter still marked, as the one before may
  // have changed the set, or taken others out of it.
  for (; marked > 0; --marked) {
    Waiter* const waiter = TakeMarked();
    // Fewer may be left than were counted, when a woken waiter removed another that was still
    // marked.
    if (waiter == nullptr) return;
    waiter->Wake(now);
  }
}

Waiter* WaitSet::TakeMarked() {
  for (Block& block : blocks_) {
    if (!block.woken) continue;
    // The mark goes before the waiter runs, since its Wake may take this very block out of the
    // set.
    block.woken = false;
    return block.waiter;
  }
  for (Deadline& deadline : deadlines_) {
    if (!deadline.woken) continue;
    deadline.woken = false;
    return deadline.waiter;
  }
  return nullptr;
}

void WaitSet::Follow(Follower* follower) {
  // Runs while follower_ is still the old one, which thereby hears each followed descriptor leave
  // before the new one hears it come.
  for (const Block& block : blocks_) Tell(block, false);
  follower_ = follower;
  for (const Block& block : blocks_) Tell(block, true);
}

}  // namespace sorami
