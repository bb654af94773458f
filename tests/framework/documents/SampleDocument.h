/*
 * Declares structs that describe themselves to DocumentMap: a Describe function gives the element
 * name, binds members to attributes, elements or lists, and names base and derived classes. The
 * Shape family covers polymorphic members, Settings covers nested records, and Sample brings the
 * kinds together, many with defaults that differ from zero so that a member left alone can be told
 * from one that was read. Spell turns shapes into text that tests can compare.
 */
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/assets/DocumentMap.h"

// A document class with a member of every kind the mapping knows, for the serializer's tests.
namespace sample {

using Vesk::Basic::DocumentMap;

struct Shape {
    // Shapes are owned through pointers to Shape, so deletion needs a virtual destructor; it also
    // makes dynamic_cast and typeid work in Spell.
    virtual ~Shape() = default;
    std::string Label = "shape";
    // Only declared here, because the body names Circle and Square, which are not yet defined.
    static void Describe(DocumentMap<Shape>& m);
};

struct Circle : Shape {
    float Radius = 1.0f;
    static void Describe(DocumentMap<Circle>& m) {
        m.Name("Circle");
        m.Base<Shape>();
        m.Attribute("Radius", &Circle::Radius);
    }
};

struct Square : Shape {
    int Side = 2;
    static void Describe(DocumentMap<Square>& m);
};

// Derived twice over: listed by Square, not by Shape.
struct RoundedSquare : Square {
    double Corner = 0.25;
    static void Describe(DocumentMap<RoundedSquare>& m) {
        m.Name("RoundedSquare");
        m.Base<Square>();
        m.Element("Corner", &RoundedSquare::Corner);
    }
};

// Derived, but listed nowhere: it cannot be written.
struct Triangle : Shape {
    static void Describe(DocumentMap<Triangle>& m) {
        m.Name("Triangle");
        m.Base<Shape>();
    }
};

// Defined after RoundedSquare, which it lists; each level lists only its direct children.
inline void Square::Describe(DocumentMap<Square>& m) {
    m.Name("Square");
    m.Base<Shape>();
    m.Attribute("Side", &Square::Side);
    m.Derived<RoundedSquare>();
}

inline void Shape::Describe(DocumentMap<Shape>& m) {
    m.Name("Shape");
    m.Attribute("Label", &Shape::Label);
    m.Derived<Circle>();
    m.Derived<Square>();
}

struct Settings {
    int Volume = 5;
    std::string Name = "default";
    static void Describe(DocumentMap<Settings>& m) {
        m.Name("Settings");
        m.Attribute("Volume", &Settings::Volume);
        m.Element("Name", &Settings::Name);
    }
    bool operator==(const Settings&) const = default;
};

// Has no operator==, since a defaulted one would compare the owned shapes by address and not by
// content.
struct Sample {
    int Count = 7;
    float Ratio = 0.5f;
    bool Flag = true;
    // The optional keeps a missing attribute apart from an empty one.
    std::optional<std::string> Note;
    double Precise = 0.0;
    long long Big = 0;
    std::string Title = "untitled";
    std::optional<int> Limit;
    Settings Options;
    std::optional<Settings> Extra;
    // Does not start empty, so a test can see what reading does with entries that are already
    // there.
    std::vector<std::string> Tags = {"first"};
    std::vector<int> Numbers;
    // Can be absent, present but empty, or filled, and the three states stay distinct.
    std::optional<std::vector<Settings>> Profiles;
    std::unique_ptr<Shape> Main;
    std::vector<std::unique_ptr<Shape>> Shapes;
    std::vector<std::unique_ptr<Shape>> Loose;

    static void Describe(DocumentMap<Sample>& m) {
        m.Name("Sample");
        m.Attribute("Count", &Sample::Count);
        m.Attribute("Ratio", &Sample::Ratio);
        m.Attribute("Flag", &Sample::Flag);
        m.Attribute("Note", &Sample::Note);
        m.Element("Precise", &Sample::Precise);
        m.Element("Big", &Sample::Big);
        m.Element("Title", &Sample::Title);
        m.Element("Limit", &Sample::Limit);
        m.Element("Options", &Sample::Options);
        m.Element("Extra", &Sample::Extra);
        // ElementList repeats the named element directly under the parent, while WrappedList puts
        // the entries inside one element of that name.
        m.ElementList("Tags", &Sample::Tags);
        m.WrappedList("Numbers", &Sample::Numbers);
        m.WrappedList("Profiles", &Sample::Profiles);
        m.Element("Main", &Sample::Main);
        m.WrappedList("Shapes", &Sample::Shapes);
        m.ElementList("Loose", &Sample::Loose);
    }
};

// A shape as a line of text, class and members, for comparing: "Circle(a, 2.5)".
inline std::string Spell(const Shape* shape) {
    if (!shape) return "none";
    const std::string label = shape->Label;
    // Goes before the Square test, because a RoundedSquare would pass that one too and lose its
    // corner.
    if (const auto* r = dynamic_cast<const RoundedSquare*>(shape))
        return "RoundedSquare(" + label + ", " + std::to_string(r->Side) + ", " + std::to_string(r->Corner) + ")";
    if (const auto* s = dynamic_cast<const Square*>(shape)) return "Square(" + label + ", " + std::to_string(s->Side) + ")";
    // std::to_string writes six decimals, so a radius of 2.5 is spelled 2.500000.
    if (const auto* c = dynamic_cast<const Circle*>(shape)) return "Circle(" + label + ", " + std::to_string(c->Radius) + ")";
    // Asks for the exact class: a Triangle is also a Shape, and must fall through to "other".
    if (typeid(*shape) == typeid(Shape)) return "Shape(" + label + ")";
    return "other(" + label + ")";
}

inline std::vector<std::string> Spell(const std::vector<std::unique_ptr<Shape>>& shapes) {
    std::vector<std::string> out;
    // A null entry becomes "none", so the result has one text for each element.
    for (const auto& s : shapes) out.push_back(Spell(s.get()));
    return out;
}

// A tree that holds itself, to try the nesting limit.
struct Tree {
    std::vector<std::unique_ptr<Tree>> Children;
    static void Describe(DocumentMap<Tree>& m) {
        m.Name("Tree");
        // The children use the same element name as the class, so depth comes simply from nesting
        // Tree elements.
        m.ElementList("Tree", &Tree::Children);
    }
};

}  // namespace sample
