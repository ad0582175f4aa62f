#pragma once
// XML documents: an ofXml is a handle on one node of a shared document.
//
// Copies of an ofXml are handles on the same document, not copies of it; the
// document lives while any handle on it does. A handle whose node does not
// exist (a missing child, the end of a list) is "empty": it tests false,
// answers "" and 0, and ignores changes. A handle on a removed node, or on
// anything inside it, must not be used afterwards.
//
// A document may hold several top-level elements with no enclosing root
// (compositions are stored that way); the ofXml made by the default
// constructor, load and parse stands on the document itself, so getChild and
// appendChild work on the top level.
//
// Numbers are written and read the same way whatever the user's locale:
// integers in plain decimal, floats in general notation with at most six
// significant digits (0.1, 100, 0.333333, 1.23457e+06, 1e-07), booleans as "1"
// and "0". Reading skips leading whitespace; an integer reads its leading
// digits ("12px" is 12), a float its leading number, text that is no number
// reads 0, "inf" and "nan" read as such; a boolean is true when the text
// begins with 1, t, T, y or Y.
//
// Not thread-safe: one thread works on a document at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utils.h"
#include "platform/xml_limits.h"

namespace pugi {
class xml_document;
struct xml_node_struct;
struct xml_attribute_struct;
}  // namespace pugi

class ofXmlRange;
class ofXmlSearch;

// Why a document could not be read, for callers that tell a person.
struct ofXmlReadError {
    enum class Kind {
        None,
        // Nothing is under the path.
        Missing,
        // Something is there but cannot be read: no permission, a folder, a device.
        Unreadable,
        // More bytes, or more to parse, than its kind may have (ofXmlLimits).
        TooLarge,
        // Not well-formed XML.
        Malformed,
    };
    Kind kind = Kind::None;
    // Why, in one sentence without the file's name ("it holds 149386495
    // bytes, more than ...", "it is not well-formed XML: ... at byte 1234").
    std::string text;
    // Malformed, and the text ends inside an element, as a file cut short does.
    bool cutShort = false;
};

class ofXmlAttribute {
public:
    ofXmlAttribute() = default;

    explicit operator bool() const { return attr_ != nullptr; }
    std::string getName() const;
    std::string getValue() const;
    int getIntValue() const;
    int64_t getInt64Value() const;
    float getFloatValue() const;
    double getDoubleValue() const;
    bool getBoolValue() const;

    // Each returns false on an empty attribute.
    bool set(const std::string& value);
    bool set(const char* value);
    template <ofUtilsDetail::PlainInteger T>
    bool set(T value) {
        return set(ofToString(value));
    }
    bool set(float value);
    bool set(double value);
    bool set(bool value);

private:
    friend class ofXml;
    ofXmlAttribute(std::shared_ptr<pugi::xml_document> doc, pugi::xml_attribute_struct* attr)
        : doc_(std::move(doc)), attr_(attr) {}

    std::shared_ptr<pugi::xml_document> doc_;
    pugi::xml_attribute_struct* attr_ = nullptr;
};

class ofXml {
public:
    // A new, empty document.
    ofXml();

    // Reads a file (relative paths through ofToDataPath) within its kind's
    // limits (those of small documents when none are given): a file over
    // them is refused before it is parsed. On failure (missing or unreadable
    // file, over the limits, malformed XML) logs under "ofXml", answers false,
    // fills `error` when given and leaves this handle as it was. On success
    // the handle stands on the new document, which keeps the text it was
    // read from.
    bool load(const std::string& path, const ofXmlLimits& limits = {}, ofXmlReadError* error = nullptr);
    // The same for text in memory.
    bool parse(std::string text, const ofXmlLimits& limits = {}, ofXmlReadError* error = nullptr);
    // Writes the whole document this node belongs to (documentText) through
    // ofWriteFileAtomic.
    bool save(const std::string& path) const;
    // The whole document this node belongs to as save writes it: an XML
    // declaration and one tab of indentation per level.
    std::string documentText() const;
    // This node and its contents as text, without a declaration.
    std::string toString(const std::string& indent = "\t") const;
    // The same text handed to `write` piece by piece as it is made, so that a
    // large document need not be held as one string. False when printing failed.
    bool print(const std::function<void(std::string_view)>& write, const std::string& indent = "\t") const;
    // Stands on a new, empty document.
    void clear();

    explicit operator bool() const { return node_ != nullptr; }

    // ---- Navigation (elements only; text nodes are reached through getValue) ----
    ofXml getChild(const std::string& name) const;
    ofXmlRange getChildren() const;
    ofXmlRange getChildren(const std::string& name) const;
    ofXml getFirstChild() const;
    ofXml getLastChild() const;
    ofXml getNextSibling() const;
    ofXml getNextSibling(const std::string& name) const;
    ofXml getPreviousSibling() const;
    ofXml getPreviousSibling(const std::string& name) const;
    // The enclosing element or document; empty at the document.
    ofXml getParent() const;

    // ---- Structure ----
    // New element as last (or first) child; an empty name or an empty handle
    // gives an empty handle.
    ofXml appendChild(const std::string& name);
    ofXml prependChild(const std::string& name);
    // A deep copy of an element (from any document) as last child.
    ofXml appendChild(const ofXml& element);
    // Removes the first child element with that name.
    bool removeChild(const std::string& name);
    bool removeChild(const ofXml& child);

    // "" for the document itself.
    std::string getName() const;
    bool setName(const std::string& name);

    // ---- Text of an element ----
    std::string getValue() const;
    int getIntValue() const;
    int64_t getInt64Value() const;
    float getFloatValue() const;
    double getDoubleValue() const;
    bool getBoolValue() const;

    // Replace the element's text; false on anything but an element.
    bool set(const std::string& value);
    bool set(const char* value);
    template <ofUtilsDetail::PlainInteger T>
    bool set(T value) {
        return set(ofToString(value));
    }
    bool set(float value);
    bool set(double value);
    bool set(bool value);

    // ---- Attributes ----
    ofXmlAttribute getAttribute(const std::string& name) const;
    // Creates the attribute when missing; an empty handle on anything but an element.
    ofXmlAttribute setAttribute(const std::string& name, const std::string& value);
    ofXmlAttribute setAttribute(const std::string& name, const char* value);
    template <ofUtilsDetail::PlainInteger T>
    ofXmlAttribute setAttribute(const std::string& name, T value) {
        return setAttribute(name, ofToString(value));
    }
    ofXmlAttribute setAttribute(const std::string& name, float value);
    ofXmlAttribute setAttribute(const std::string& name, double value);
    ofXmlAttribute setAttribute(const std::string& name, bool value);
    bool removeAttribute(const std::string& name);

    // ---- XPath ----
    // Element nodes matching the expression, in document order, evaluated from
    // this node. A malformed expression logs and finds nothing.
    ofXmlSearch find(const std::string& xpath) const;
    ofXml findFirst(const std::string& xpath) const;

private:
    friend class ofXmlIterator;
    friend class ofXmlSearch;
    ofXml(std::shared_ptr<pugi::xml_document> doc, pugi::xml_node_struct* node)
        : doc_(std::move(doc)), node_(node) {}
    ofXml wrap(pugi::xml_node_struct* node) const { return ofXml(doc_, node); }
    bool loadFrom(const std::string& what, bool isFile, std::string text, const ofXmlLimits& limits,
                  ofXmlReadError* error);

    std::shared_ptr<pugi::xml_document> doc_;
    pugi::xml_node_struct* node_ = nullptr;
};

// Walks element siblings, optionally only those with one name. Dereferencing
// gives a handle held by the iterator, so `for (auto& child : ...)` works.
class ofXmlIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ofXml;
    using difference_type = std::ptrdiff_t;
    using pointer = ofXml*;
    using reference = ofXml&;

    // The end of every walk.
    ofXmlIterator() : current_(nullptr, nullptr) {}
    ofXmlIterator(ofXml first, std::string name) : current_(std::move(first)), name_(std::move(name)) {}

    ofXml& operator*() { return current_; }
    ofXml* operator->() { return &current_; }
    ofXmlIterator& operator++();
    ofXmlIterator operator++(int) {
        ofXmlIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const ofXmlIterator& other) const { return current_.node_ == other.current_.node_; }

private:
    ofXml current_;
    std::string name_;
};

class ofXmlRange {
public:
    explicit ofXmlRange(ofXmlIterator first) : first_(std::move(first)) {}
    ofXmlIterator begin() const { return first_; }
    ofXmlIterator end() const { return ofXmlIterator(); }

private:
    ofXmlIterator first_;
};

// The answer of ofXml::find: a list of handles.
class ofXmlSearch : public std::vector<ofXml> {
public:
    // The first match, or an empty handle.
    ofXml getFirst() const { return empty() ? ofXml(nullptr, nullptr) : front(); }
};
