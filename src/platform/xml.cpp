/*
 * Reads, edits, searches and prints XML on top of pugixml. A handle pairs a shared pointer to the
 * document with a raw pointer to one node in it, and the calls here rebuild the pugixml node from
 * that raw pointer. Both ways of loading meet in loadFrom, which checks size limits, parses into a
 * fresh document and replaces the handle's two pointers as its last step, so a failed read leaves
 * the handle on its old document. A null node is a valid input to pugixml and yields empty
 * results, which lets navigation calls be chained without checks. Exceptions during parsing,
 * printing and searching are logged and become a failed or empty result.
 */
#include "platform/xml.h"

#include <pugixml.hpp>

#include <charconv>
#include <exception>

#include "platform/file_read_info.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

std::shared_ptr<pugi::xml_document> newDocument() { return std::make_shared<pugi::xml_document>(); }

// General notation with six significant digits, as printf's %g in the C locale.
std::string numberText(double value) {
    // 0.1f widened to double still gives "0.1", while 1234567 gives "1.23457e+06". The longest
    // results, such as "-1.23457e-308", have 13 characters, so the buffer cannot run out.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::general, 6);
    return std::string(buf, result.ptr);
}

const char* boolText(bool value) { return value ? "1" : "0"; }

// The first character after leading blanks decides alone: "true", " Yes" and "1" are true; "0",
// "on" and an empty text are false.
bool textIsTrue(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    const char c = *text;
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// pugixml hands its output over in pieces, so each write appends.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Keeps a reference to the caller's function, so it must not outlive the print call it is made
// for. The view passed on points into pugixml's buffer and is good only during that call.
struct CallbackWriter : pugi::xml_writer {
    explicit CallbackWriter(const std::function<void(std::string_view)>& to) : to_(to) {}
    void write(const void* data, size_t size) override { to_(std::string_view(static_cast<const char*>(data), size)); }

private:
    const std::function<void(std::string_view)>& to_;
};

// Also false for a null node, for text between elements and for the document node itself.
bool isElement(const pugi::xml_node& node) { return node.type() == pugi::node_element; }

// The search begins with the given node itself, so callers pass a first child or a next sibling.
// An empty name accepts any element. With siblings text, a, b and the name "b", it passes over the
// text and a, then returns b; when nothing matches the result is a null node.
pugi::xml_node nextElement(pugi::xml_node node, const std::string& name) {
    for (; node; node = node.next_sibling()) {
        if (isElement(node) && (name.empty() || name == node.name())) return node;
    }
    return {};
}

pugi::xml_node previousElement(pugi::xml_node node, const std::string& name) {
    for (; node; node = node.previous_sibling()) {
        if (isElement(node) && (name.empty() || name == node.name())) return node;
    }
    return {};
}

}  // namespace

// ---- Attributes ----

std::string ofXmlAttribute::getName() const { return pugi::xml_attribute(attr_).name(); }
std::string ofXmlAttribute::getValue() const { return pugi::xml_attribute(attr_).value(); }
int ofXmlAttribute::getIntValue() const { return ofToInt(pugi::xml_attribute(attr_).value()); }
int64_t ofXmlAttribute::getInt64Value() const { return ofToInt64(pugi::xml_attribute(attr_).value()); }
float ofXmlAttribute::getFloatValue() const { return ofToFloat(pugi::xml_attribute(attr_).value()); }
double ofXmlAttribute::getDoubleValue() const { return ofToDouble(pugi::xml_attribute(attr_).value()); }
bool ofXmlAttribute::getBoolValue() const { return textIsTrue(pugi::xml_attribute(attr_).value()); }

bool ofXmlAttribute::set(const std::string& value) { return pugi::xml_attribute(attr_).set_value(value.c_str()); }
// Without this overload a string literal would pick set(bool), because pointer to bool is a
// built-in conversion and ranks above the one to std::string. Null is stored as an empty value.
bool ofXmlAttribute::set(const char* value) { return set(std::string(value ? value : "")); }
bool ofXmlAttribute::set(float value) { return set(numberText(value)); }
bool ofXmlAttribute::set(double value) { return set(numberText(value)); }
bool ofXmlAttribute::set(bool value) { return set(std::string(boolText(value))); }

// ---- Documents ----

ofXml::ofXml() : doc_(newDocument()) { node_ = doc_->internal_object(); }

namespace {

// A parsed document and the text it was parsed from: the parse works in the
// text itself, so the text lives exactly as long as the document.
struct ParsedDocument {
    // Declared before the document because members are destroyed in reverse order: the characters
    // outlast the nodes that point into them.
    std::string text;
    pugi::xml_document document;
};

}  // namespace

// Limits are checked before the parse, so an oversized text is refused before any nodes are
// allocated for it.
bool ofXml::loadFrom(const std::string& what, bool isFile, std::string text, const ofXmlLimits& limits,
                     ofXmlReadError* error) {
    const auto fail = [&](ofXmlReadError::Kind kind, const std::string& why, bool cutShort) {
        ofLogError("ofXml") << "cannot read " << ofLogExcerpt(what) << ": " << why;
        if (error) *error = {kind, why, cutShort};
        return false;
    };
    // Must come before the parse, which overwrites the text as it works. The shape is used again
    // below to tell whether malformed text was cut short.
    const ofXmlShape shape = ofMeasureXml(text);
    std::string tooLarge = ofXmlLimitFailure(shape, limits);
    // The shared budget is charged once the document has passed its own limits, and for files
    // alone; text given to parse() costs nothing there.
    if (tooLarge.empty() && limits.shared && isFile) tooLarge = limits.shared->charge(what, shape.parseBytes());
    if (!tooLarge.empty()) return fail(ofXmlReadError::Kind::TooLarge, tooLarge, false);
    try {
        // The text moves into its final place on the heap before parsing. Nodes keep pointers into
        // it, and a short string holds its characters inside the string object, so moving it
        // afterwards would leave them dangling.
        auto parsed = std::make_shared<ParsedDocument>();
        parsed->text = std::move(text);
        // A text that is an element's first content is kept in the element
        // itself: one node fewer for every element that holds a value.
        const pugi::xml_parse_result result = parsed->document.load_buffer_inplace(
            parsed->text.data(), parsed->text.size(), pugi::parse_default | pugi::parse_embed_pcdata);
        if (!result) {
            std::string why = std::string("it is not well-formed XML: ") + result.description() + " at byte " +
                              std::to_string(result.offset);
            if (shape.endsInsideElement) why += "; it ends inside an element, as a file cut short does";
            return fail(ofXmlReadError::Kind::Malformed, why, shape.endsInsideElement);
        }
        // The pointer refers to the document but shares ownership of the whole ParsedDocument, so
        // the text is freed together with it.
        doc_ = std::shared_ptr<pugi::xml_document>(parsed, &parsed->document);
        // This is the document node, one level above the root element. After reading
        // <show><cue/></show>, getFirstChild() gives show and getName() is empty.
        node_ = doc_->internal_object();
        if (error) *error = {};
        return true;
    } catch (const std::exception& e) {
        // An exception on the way, such as a failed allocation, counts as too large and not as
        // malformed.
        return fail(ofXmlReadError::Kind::TooLarge, e.what(), false);
    }
}

bool ofXml::load(const std::string& path, const ofXmlLimits& limits, ofXmlReadError* error) {
    const std::string full = ofToDataPath(path);
    std::string text;
    std::string why;
    ofFileReadInfo info;
    if (!ofReadFile(full, limits.maxBytes, text, &why, "ofXml", info)) {
        if (error) {
            // Existence is tested first, so a file that is not there is Missing whatever the
            // failure field holds. Failures other than size count as Unreadable.
            error->kind = !info.exists ? ofXmlReadError::Kind::Missing
                          : info.failure == ofFileReadInfo::Failure::TooLarge ? ofXmlReadError::Kind::TooLarge
                                                                              : ofXmlReadError::Kind::Unreadable;
            error->text = why;
            error->cutShort = false;
        }
        return false;
    }
    return loadFrom(full, true, std::move(text), limits, error);
}

// Takes the text by value because the parser overwrites it; a caller that is done with its string
// can move it in.
bool ofXml::parse(std::string text, const ofXmlLimits& limits, ofXmlReadError* error) {
    return loadFrom("text", false, std::move(text), limits, error);
}

// Prints from the document and not from node_, so a handle deep in the tree still gives the whole
// document. Unlike print, pugixml's save puts an XML declaration in front when the document has
// none.
std::string ofXml::documentText() const {
    if (!doc_) return {};
    StringWriter writer;
    try {
        doc_->save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    } catch (const std::exception& e) {
        ofLogError("ofXml") << "cannot print the document: " << e.what();
        return {};
    }
    // A member of a local object is not moved implicitly on return, so the move is spelled out to
    // avoid a copy.
    return std::move(writer.out);
}

bool ofXml::save(const std::string& path) const {
    if (!doc_) return false;
    const std::string text = documentText();
    // Even a document without elements prints its declaration, so empty text means printing
    // failed, and the file on disk is left as it was.
    if (text.empty()) return false;
    return ofWriteFileAtomic(path, text);
}

// Prints this node and what is below it, without adding a declaration.
std::string ofXml::toString(const std::string& indent) const {
    if (!node_) return {};
    StringWriter writer;
    try {
        pugi::xml_node(node_).print(writer, indent.c_str(), pugi::format_default, pugi::encoding_utf8);
    } catch (const std::exception& e) {
        ofLogError("ofXml") << "cannot print: " << e.what();
        return {};
    }
    return std::move(writer.out);
}

// Passes the output on piece by piece without building the whole text; a piece may end in the
// middle of a tag. On false, pieces already written stay written. A std::exception thrown by the
// callback ends up here too. An empty handle writes nothing and counts as success.
bool ofXml::print(const std::function<void(std::string_view)>& write, const std::string& indent) const {
    if (!node_) return true;
    CallbackWriter writer(write);
    try {
        pugi::xml_node(node_).print(writer, indent.c_str(), pugi::format_default, pugi::encoding_utf8);
    } catch (const std::exception& e) {
        ofLogError("ofXml") << "cannot print: " << e.what();
        return false;
    }
    return true;
}

// Switches to a new document and leaves the old tree unedited for others that still share it.
void ofXml::clear() {
    doc_ = newDocument();
    node_ = doc_->internal_object();
}

// ---- Navigation ----

ofXml ofXml::getChild(const std::string& name) const {
    // An empty name gives the first child element of any name, unlike the named sibling calls,
    // which give an empty handle.
    return wrap(nextElement(pugi::xml_node(node_).first_child(), name).internal_object());
}

ofXmlRange ofXml::getChildren() const { return ofXmlRange(ofXmlIterator(getFirstChild(), std::string())); }

ofXmlRange ofXml::getChildren(const std::string& name) const {
    // An iterator with an empty name steps over elements of any name, so without this check an
    // empty name would list all children.
    if (name.empty()) return ofXmlRange(ofXmlIterator());
    return ofXmlRange(ofXmlIterator(getChild(name), name));
}

ofXml ofXml::getFirstChild() const {
    return wrap(nextElement(pugi::xml_node(node_).first_child(), std::string()).internal_object());
}

ofXml ofXml::getLastChild() const {
    return wrap(previousElement(pugi::xml_node(node_).last_child(), std::string()).internal_object());
}

ofXml ofXml::getNextSibling() const {
    return wrap(nextElement(pugi::xml_node(node_).next_sibling(), std::string()).internal_object());
}

ofXml ofXml::getNextSibling(const std::string& name) const {
    if (name.empty()) return wrap(nullptr);
    return wrap(nextElement(pugi::xml_node(node_).next_sibling(), name).internal_object());
}

ofXml ofXml::getPreviousSibling() const {
    return wrap(previousElement(pugi::xml_node(node_).previous_sibling(), std::string()).internal_object());
}

ofXml ofXml::getPreviousSibling(const std::string& name) const {
    if (name.empty()) return wrap(nullptr);
    return wrap(previousElement(pugi::xml_node(node_).previous_sibling(), name).internal_object());
}

ofXml ofXml::getParent() const { return wrap(pugi::xml_node(node_).parent().internal_object()); }

// The next element is looked up from the current one, which must therefore still be in the tree: a
// loop that removes elements has to step before it removes. After the last match the node becomes
// null.
ofXmlIterator& ofXmlIterator::operator++() {
    const pugi::xml_node next = nextElement(pugi::xml_node(current_.node_).next_sibling(), name_);
    current_.node_ = next.internal_object();
    return *this;
}

// ---- Structure ----

ofXml ofXml::appendChild(const std::string& name) {
    if (name.empty()) return wrap(nullptr);
    return wrap(pugi::xml_node(node_).append_child(name.c_str()).internal_object());
}

ofXml ofXml::prependChild(const std::string& name) {
    if (name.empty()) return wrap(nullptr);
    return wrap(pugi::xml_node(node_).prepend_child(name.c_str()).internal_object());
}

// Makes a deep copy with attributes and descendants, so the source may belong to another document
// and later changes to it do not show here. The returned handle is the copy. A handle on a
// document node is refused; pass its root element.
ofXml ofXml::appendChild(const ofXml& element) {
    const pugi::xml_node source(element.node_);
    if (!isElement(source)) return wrap(nullptr);
    return wrap(pugi::xml_node(node_).append_copy(source).internal_object());
}

// Removes the first match alone. The lookup takes an empty name as any element, so the name test
// below is what keeps the first child from being removed then.
bool ofXml::removeChild(const std::string& name) {
    const pugi::xml_node child = nextElement(pugi::xml_node(node_).first_child(), name);
    return !name.empty() && child && pugi::xml_node(node_).remove_child(child);
}

// False when the element is not a direct child of this one. Removal frees the node, so handles to
// it or to anything below it must not be used afterwards.
bool ofXml::removeChild(const ofXml& child) {
    return child.node_ && pugi::xml_node(node_).remove_child(pugi::xml_node(child.node_));
}

std::string ofXml::getName() const { return pugi::xml_node(node_).name(); }

bool ofXml::setName(const std::string& name) {
    pugi::xml_node node(node_);
    return !name.empty() && isElement(node) && node.set_name(name.c_str());
}

// ---- Text ----

std::string ofXml::getValue() const { return pugi::xml_node(node_).text().get(); }
// The text read is the element's first piece: in <a>12<b>3</b></a> it is "12". Without text of its
// own the element yields an empty string.
int ofXml::getIntValue() const { return ofToInt(pugi::xml_node(node_).text().get()); }
int64_t ofXml::getInt64Value() const { return ofToInt64(pugi::xml_node(node_).text().get()); }
float ofXml::getFloatValue() const { return ofToFloat(pugi::xml_node(node_).text().get()); }
double ofXml::getDoubleValue() const { return ofToDouble(pugi::xml_node(node_).text().get()); }
bool ofXml::getBoolValue() const { return textIsTrue(pugi::xml_node(node_).text().get()); }

// Replaces that same first piece, or adds one when there is none; child elements stay. The
// document node is refused.
bool ofXml::set(const std::string& value) {
    const pugi::xml_node node(node_);
    return isElement(node) && node.text().set(value.c_str());
}

bool ofXml::set(const char* value) { return set(std::string(value ? value : "")); }
bool ofXml::set(float value) { return set(numberText(value)); }
bool ofXml::set(double value) { return set(numberText(value)); }
bool ofXml::set(bool value) { return set(std::string(boolText(value))); }

// ---- Attributes ----

ofXmlAttribute ofXml::getAttribute(const std::string& name) const {
    // A missing attribute gives a handle that reads as an empty string and whose set() returns
    // false.
    return ofXmlAttribute(doc_, pugi::xml_node(node_).attribute(name.c_str()).internal_object());
}

ofXmlAttribute ofXml::setAttribute(const std::string& name, const std::string& value) {
    pugi::xml_node node(node_);
    if (!isElement(node) || name.empty()) return {};
    // An existing attribute is changed where it stands, so the order of attributes is kept; a new
    // one goes to the end.
    pugi::xml_attribute attr = node.attribute(name.c_str());
    if (!attr) attr = node.append_attribute(name.c_str());
    attr.set_value(value.c_str());
    return ofXmlAttribute(doc_, attr.internal_object());
}

ofXmlAttribute ofXml::setAttribute(const std::string& name, const char* value) {
    return setAttribute(name, std::string(value ? value : ""));
}
ofXmlAttribute ofXml::setAttribute(const std::string& name, float value) {
    return setAttribute(name, numberText(value));
}
ofXmlAttribute ofXml::setAttribute(const std::string& name, double value) {
    return setAttribute(name, numberText(value));
}
ofXmlAttribute ofXml::setAttribute(const std::string& name, bool value) {
    return setAttribute(name, std::string(boolText(value)));
}

bool ofXml::removeAttribute(const std::string& name) {
    return pugi::xml_node(node_).remove_attribute(name.c_str());
}

// ---- XPath ----

ofXmlSearch ofXml::find(const std::string& xpath) const {
    ofXmlSearch found;
    if (!node_) return found;
    try {
        // Evaluated relative to this node: "cue" matches its children, "//cue" the whole document.
        // A malformed expression throws.
        pugi::xpath_node_set set = pugi::xml_node(node_).select_nodes(xpath.c_str());
        // XPath results come in no promised order; sorting puts them in document order, which
        // findFirst relies on.
        set.sort();
        for (const pugi::xpath_node& match : set) {
            // Matches on attributes have a null node here and are dropped like text, so "@id"
            // finds nothing.
            if (isElement(match.node())) found.push_back(wrap(match.node().internal_object()));
        }
    } catch (const std::exception& e) {
        ofLogError("ofXml") << "cannot search for \"" << xpath << "\": " << e.what();
        // Matches gathered before the exception are dropped, so a failed search looks the same as
        // one without matches.
        found.clear();
    }
    return found;
}

// Runs the full search and builds all its results before taking the first.
ofXml ofXml::findFirst(const std::string& xpath) const { return find(xpath).getFirst(); }
