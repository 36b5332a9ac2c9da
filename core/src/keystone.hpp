// The declared design of a program as plain records, and its stored JSON form (keystone.json).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text.hpp"

namespace validation {
struct KeystoneError;
}

namespace keystone {

/// What a dependency needs of its target. An artifact dependency separates build waves; a
/// contract dependency does not.
enum class DependencyNeeds : std::uint8_t { Contract = 0, Artifact = 1 };

/// "contract" or "artifact".
std::string_view to_text(DependencyNeeds needs);

struct OwnedType {
  std::string name;
  std::string invariant;
  bool operator==(const OwnedType&) const = default;
};

struct OperationSpec {
  std::string name;
  std::string contract;
  bool operator==(const OperationSpec&) const = default;
};

struct Dependency {
  std::string on;  // the target module's path, or any other target text
  std::string because;
  DependencyNeeds needs = DependencyNeeds::Artifact;
  bool operator==(const Dependency&) const = default;
};

/// A dependency as a module's list holds it: views of its texts, valid while the list lives.
struct DependencyRef {
  std::string_view on;
  std::string_view because;
  DependencyNeeds needs = DependencyNeeds::Artifact;
  operator Dependency() const { return {std::string(on), std::string(because), needs}; }
  bool operator==(const DependencyRef&) const = default;
};

/// Texts named by number, each kept once, at an address that never changes.
class TextTable {
 public:
  /// The number of `text`, added when the table does not hold it yet.
  std::uint32_t add(std::string_view text);
  std::string_view operator[](std::uint32_t number) const { return texts_[number]; }
  std::size_t size() const { return texts_.size(); }

 private:
  text::Arena storage_;
  std::vector<std::string_view> texts_;  // kept in `storage_`
  std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

/// The dependencies of one module. A keystone names the same few targets and reasons from many
/// modules (the keystone of the code has a dependency for every pair of files joined by a use
/// text), so each entry is two numbers into a table of texts that the modules of one keystone
/// share; a list made by hand has a table of its own. Copies share the table, which only grows.
class DependencyList {
 public:
  DependencyList() = default;
  explicit DependencyList(std::shared_ptr<TextTable> table) : table_(std::move(table)) {}

  void emplace_back(std::string_view on, std::string_view because, DependencyNeeds needs);
  void push_back(const Dependency& dependency) {
    emplace_back(dependency.on, dependency.because, dependency.needs);
  }
  template <class It>
  void assign(It first, It last) {
    entries_.clear();
    for (; first != last; ++first) push_back(*first);
  }
  /// Appends a dependency whose texts are the numbers `on` and `because` of this list's table.
  void append(std::uint32_t on, std::uint32_t because, DependencyNeeds needs) {
    entries_.push_back({on, (because << 1) | static_cast<std::uint32_t>(needs)});
  }
  void reserve(std::size_t count) { entries_.reserve(count); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  DependencyRef operator[](std::size_t i) const {
    const Entry e = entries_[i];
    return {(*table_)[e.on], (*table_)[e.because_needs >> 1],
            static_cast<DependencyNeeds>(e.because_needs & 1)};
  }
  /// The table the entries' numbers refer to (none while the list has never held an entry).
  const TextTable* table() const { return table_.get(); }
  /// The numbers of the `i`th entry's texts in `table()`.
  std::uint32_t on_number(std::size_t i) const { return entries_[i].on; }
  std::uint32_t because_number(std::size_t i) const { return entries_[i].because_needs >> 1; }

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = DependencyRef;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = DependencyRef;
    const_iterator() = default;
    const_iterator(const DependencyList* list, std::size_t i) : list_(list), i_(i) {}
    DependencyRef operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++i_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const DependencyList* list_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = DependencyRef;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, entries_.size()}; }

  /// Equal when the entries say the same, whatever tables hold their texts.
  bool operator==(const DependencyList& other) const;
  friend bool operator==(const DependencyList& list, const std::vector<Dependency>& values);

 private:
  struct Entry {
    std::uint32_t on;
    std::uint32_t because_needs;  // the reason's number, shifted left past the `needs` bit
  };
  std::shared_ptr<TextTable> table_;
  std::vector<Entry> entries_;
};

struct Module {
  std::string path;  // unique key and graph node name
  std::string secret;
  std::vector<OwnedType> owns;
  std::vector<OperationSpec> exposes;
  DependencyList depends_on;
  std::vector<std::string> laws;
  bool operator==(const Module&) const = default;
};

/// Why a keystone.json text could not be read; the description is never shown to users.
struct JsonError {
  std::string message;
};

struct Keystone {
  std::string idea;
  std::optional<std::string> language;
  std::string essential_complexity;
  std::vector<Module> modules;  // order decides waves, node numbering and error order

  bool operator==(const Keystone&) const = default;

  /// Reads a whole keystone.json text (strict JSON, positional or keyed records).
  static std::expected<Keystone, JsonError> deserialize(std::string_view text);
  /// The same, reading a text the caller gives up in place instead of from a copy of it.
  static std::expected<Keystone, JsonError> deserialize(std::string&& text);
  static std::expected<Keystone, JsonError> deserialize(const char* text) {
    return deserialize(std::string_view(text));
  }

  /// The pretty JSON document, ending without a line break.
  std::string serialize() const;
  /// The same document handed to `write` in pieces of about a megabyte, in order, so that a large
  /// keystone is never held as one text; it stops at the first piece `write` refuses.
  void serialize(const std::function<bool(std::string_view piece)>& write) const;

  /// The first rule of a well-formed design that this keystone breaks, if any.
  std::expected<void, validation::KeystoneError> validate() const;
};

}  // namespace keystone
