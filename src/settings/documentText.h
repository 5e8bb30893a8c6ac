#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/fieldIo.h"

// The document text of a record, written without building the document first.
//
// A record's field list walked with a paramtrans::settings::TextWriter gives the same text, byte
// for byte, as the document that paramtrans::settings::FieldWriter builds from it gives with
// Json::dump(4): members in ascending order of their keys, four spaces of indent per level, values
// (and keys that need escaping) written by the JSON library's own serializer, with its error for a
// text that is not valid UTF-8. Building and freeing that document costs an allocation for every
// member and a search for every key; the writer instead notes each part in one growing list, sorts
// each object's few members when the text is made, and writes them out.

namespace paramtrans::settings {

// The indent of one level in a written document, as Json::dump(kDocumentIndent) gives it.
inline constexpr unsigned kDocumentIndent = 4;

// The parts of one document in the order the field list wrote them: an object or array is
// followed by the parts inside it. Keys are views: they must outlive the text, as the field
// list's literals and the record's names do.
class DocumentParts {
 public:
  enum class Kind : unsigned char { kValue, kNull, kObject, kArray };
  // What an object that closes without anything in it becomes.
  enum class WhenEmpty : unsigned char { kDropped, kNull };

  DocumentParts();

  // Opens an object or array as a member (or, inside an array, an element); returns the
  // position that close() takes.
  std::size_t open(std::string_view key, Kind kind);
  void close(std::size_t at, WhenEmpty whenEmpty);
  void value(std::string_view key, Json value);

  // The document's text as Json::dump(4) gives it; "null" when nothing was written.
  std::string text() const;

  // At least as many bytes as text() gives, counted without writing a value: text() reserves
  // it, so that a large text is made in one block and never copied into a larger one. Exact
  // but for numbers with a fraction or an exponent, counted at their longest, and keys written
  // more than once, counted as often as they were written.
  std::size_t textSizeBound() const;

 private:
  struct Part {
    std::string_view key;
    Kind kind;
    Json value;       // a value part's value
    std::size_t end;  // one past the last part inside this one
  };

  struct Output;  // the text being made and the JSON library's serializer writing into it

  void write(std::size_t at, unsigned indent, Output& output) const;
  // The most bytes that write(at, indent) can give.
  std::size_t boundOf(std::size_t at, unsigned indent) const;
  // Applies the part at `at` to slot as the document's writer would have: a value replaces
  // it, an object's members are stored into it one by one.
  void apply(std::size_t at, Json& slot) const;

  // The parts in blocks of a fixed count: a long document's list grows a block at a time and
  // is never copied into a larger one, as a vector's would be at every doubling, which left up
  // to half of its room unused and, while it moved, the old list beside the new.
  class PartList {
   public:
    static constexpr std::size_t kBlockBits = 8;
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;

    std::size_t size() const { return size_; }
    Part& operator[](std::size_t at) { return blocks_[at >> kBlockBits][at & (kBlockSize - 1)]; }
    const Part& operator[](std::size_t at) const {
      return blocks_[at >> kBlockBits][at & (kBlockSize - 1)];
    }

    // A new last part under key; its value is null, as every part past the last one is.
    Part& push_back(std::string_view key, Kind kind) {
      if (size_ == blocks_.size() * kBlockSize) {
        blocks_.push_back(std::make_unique<Part[]>(kBlockSize));
      }
      Part& part = (*this)[size_++];
      part.key = key;
      part.kind = kind;
      return part;
    }
    void pop_back() { (*this)[--size_] = Part{}; }

   private:
    std::vector<std::unique_ptr<Part[]>> blocks_;
    std::size_t size_ = 0;
  };

  PartList parts_;  // parts_[0] is the document's root object
};

// The writer's visitor: the same calls as FieldWriter, noting parts instead of building the
// document. Sections work as there: an object is written only when something in it is.
class TextWriter : public FieldWriting<TextWriter> {
 public:
  explicit TextWriter(DocumentParts& parts) : parts_(&parts) {}

  template <typename Fn>
  void section(std::string_view key, Fn&& fn) {
    const std::size_t at = parts_->open(key, DocumentParts::Kind::kObject);
    fn(*this);
    parts_->close(at, DocumentParts::WhenEmpty::kDropped);
  }

  // The member key, written with fn; null when fn writes nothing into it.
  template <typename Fn>
  void memberOrNull(std::string_view key, Fn&& fn) {
    const std::size_t at = parts_->open(key, DocumentParts::Kind::kObject);
    fn(*this);
    parts_->close(at, DocumentParts::WhenEmpty::kNull);
  }

  // The array key of count elements; element i is written with fn(i, writer), null when fn
  // writes nothing into it.
  template <typename Fn>
  void elements(std::string_view key, std::size_t count, Fn&& fn) {
    const std::size_t at = parts_->open(key, DocumentParts::Kind::kArray);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t element = parts_->open({}, DocumentParts::Kind::kObject);
      fn(i, *this);
      parts_->close(element, DocumentParts::WhenEmpty::kNull);
    }
    parts_->close(at, DocumentParts::WhenEmpty::kDropped);
  }

  void store(std::string_view key, Json value) { parts_->value(key, std::move(value)); }

 private:
  DocumentParts* parts_;
};

}  // namespace paramtrans::settings
