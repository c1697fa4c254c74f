/*
 * Carries a theme between its JSON object and its fields, checks its numbers and compares it with
 * another. A theme is built by the constructor, either directly or through fromJson, which fills
 * absent members first and so has defaults of its own. The range check runs only in fromJson; the
 * constructor takes numbers as given, so code that builds a theme directly has to call
 * numbersInRange itself when it needs the guarantee. The names in fromJson, jsonShape and toJson
 * have to agree, and a new member belongs in all three and in the equality.
 */
#include "KelvoCore/Themes/ThemeTokens.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

bool within(double value, double minimum, double maximum) {
    return value >= minimum && value <= maximum;  // false for NaN
}

}  // namespace

// Members are initialised in the order the struct declares them, not in the order of this list.
// The two derived defaults rely on that: backgroundSecondary and accent are declared before
// cardBackground and accentSoft, so they already hold their text when it is copied. The "this->"
// matters too, since the bare name would mean the parameter, which has been moved from by then.
ThemeTokens::ThemeTokens(std::string id, std::string name, std::string background, std::string backgroundSecondary,
                         std::string textPrimary, std::string textSecondary, std::string textTertiary,
                         std::string accent, std::string accentFuture, std::string accentPast, std::string divider,
                         std::optional<std::string> cardBackground, std::optional<std::string> accentSoft,
                         std::optional<std::string> onAccent, double cornerRadiusSmall, double cornerRadiusLarge,
                         double fontScale, std::string material)
    : id(std::move(id)),
      name(std::move(name)),
      background(std::move(background)),
      backgroundSecondary(std::move(backgroundSecondary)),
      textPrimary(std::move(textPrimary)),
      textSecondary(std::move(textSecondary)),
      textTertiary(std::move(textTertiary)),
      onAccent(onAccent ? std::move(*onAccent) : "auto"),
      accent(std::move(accent)),
      accentFuture(std::move(accentFuture)),
      accentPast(std::move(accentPast)),
      divider(std::move(divider)),
      cardBackground(cardBackground ? std::move(*cardBackground) : this->backgroundSecondary),
      accentSoft(accentSoft ? std::move(*accentSoft) : this->accent),
      cornerRadiusSmall(cornerRadiusSmall),
      cornerRadiusLarge(cornerRadiusLarge),
      fontScale(fontScale),
      material(std::move(material)) {}

const ThemeTokens& ThemeTokens::fallback() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The numbers 10 and 16 differ from the 12 and 20 that fromJson fills in, so an object with
    // only an id and a name does not read as this theme.
    static const ThemeTokens theme("system", "跟随系统", "auto", "auto", "auto", "auto", "auto", "auto", "auto", "auto",
                                   "auto", "auto", "auto", "auto", 10, 16, 1, "regular");
    return theme;
}

bool ThemeTokens::numbersInRange() const {
    // Each number is held against its own bounds only; the radii are not compared with each other,
    // so a small radius of 32 beside a large one of 8 passes.
    return within(cornerRadiusSmall, cornerRadiusSmallMinimum, cornerRadiusSmallMaximum) &&
           within(cornerRadiusLarge, cornerRadiusLargeMinimum, cornerRadiusLargeMaximum) &&
           within(fontScale, fontScaleMinimum, fontScaleMaximum);
}

ThemeTokens ThemeTokens::fromJson(const json::Value& object, const std::string& path) {
    const json::ObjectReader reader(object, path);
    // Members are read in this order, and a default that names another field takes that field's
    // value after its own defaulting.
    std::string id = reader.string("id");
    std::string name = reader.string("name");
    std::string background = reader.optionalString("background").value_or("auto");
    // Defaults chain through the locals above: an object whose only colour is background "#101010"
    // gets that same text for backgroundSecondary, and through it for cardBackground and
    // accentSoft. Moving a line above the one it depends on would break the chain.
    std::string backgroundSecondary = reader.optionalString("backgroundSecondary").value_or(background);
    std::string textPrimary = reader.optionalString("textPrimary").value_or("auto");
    std::string textSecondary = reader.optionalString("textSecondary").value_or("auto");
    std::string textTertiary = reader.optionalString("textTertiary").value_or(textSecondary);
    std::string accent = reader.optionalString("accent").value_or("auto");
    std::string onAccent = reader.optionalString("onAccent").value_or("auto");
    std::string accentFuture = reader.optionalString("accentFuture").value_or(accent);
    std::string accentPast = reader.optionalString("accentPast").value_or(textSecondary);
    std::string divider = reader.optionalString("divider").value_or("auto");
    std::string cardBackground = reader.optionalString("cardBackground").value_or(backgroundSecondary);
    // Unlike the initialiser, a theme file's soft accent follows the secondary surface.
    std::string accentSoft = reader.optionalString("accentSoft").value_or(backgroundSecondary);
    // The three default numbers lie inside their ranges, so leaving them out cannot cause the
    // range error below; only a number that is given can.
    const double cornerRadiusSmall = reader.optionalNumber("cornerRadiusSmall").value_or(12);
    const double cornerRadiusLarge = reader.optionalNumber("cornerRadiusLarge").value_or(20);
    const double fontScale = reader.optionalNumber("fontScale").value_or(1);
    std::string material = reader.optionalString("material").value_or("none");

    // The arguments follow the constructor's order, with onAccent after accentSoft. Nearly all are
    // strings, so two swapped colours would still compile. The three optional parameters are
    // filled here, so the constructor's own defaults do not come into play.
    ThemeTokens theme(std::move(id), std::move(name), std::move(background), std::move(backgroundSecondary),
                      std::move(textPrimary), std::move(textSecondary), std::move(textTertiary), std::move(accent),
                      std::move(accentFuture), std::move(accentPast), std::move(divider), std::move(cardBackground),
                      std::move(accentSoft), std::move(onAccent), cornerRadiusSmall, cornerRadiusLarge, fontScale,
                      std::move(material));
    if (!theme.numbersInRange()) {
        throw json::DecodingError(json::DecodingError::Kind::dataCorrupted, path, "主题字号或圆角超出范围");
    }
    return theme;
}

const json::Shape& ThemeTokens::jsonShape() {
    // Has to list each name that fromJson reads. WidgetArchive parses with this shape, and an
    // optional member that was not built would read as absent and silently take its default.
    static const json::Shape shape = json::Shape::scalars(
        {"id", "name", "background", "backgroundSecondary", "textPrimary", "textSecondary", "textTertiary", "accent",
         "onAccent", "accentFuture", "accentPast", "divider", "cardBackground", "accentSoft", "cornerRadiusSmall",
         "cornerRadiusLarge", "fontScale", "material"});
    return shape;
}

json::Value ThemeTokens::toJson() const {
    // JSON has no text for these; writing null would read back as a silently different theme.
    if (!std::isfinite(cornerRadiusSmall) || !std::isfinite(cornerRadiusLarge) || !std::isfinite(fontScale)) {
        throw json::EncodingError("theme \"" + id + "\" has a number that JSON cannot hold");
    }
    // Derived colours are written out like the rest, so reading the object back does not depend on
    // the defaults of fromJson.
    return json::Value{
        {"id", id},
        {"name", name},
        {"background", background},
        {"backgroundSecondary", backgroundSecondary},
        {"textPrimary", textPrimary},
        {"textSecondary", textSecondary},
        {"textTertiary", textTertiary},
        {"onAccent", onAccent},
        {"accent", accent},
        {"accentFuture", accentFuture},
        {"accentPast", accentPast},
        {"divider", divider},
        {"cardBackground", cardBackground},
        {"accentSoft", accentSoft},
        {"cornerRadiusSmall", cornerRadiusSmall},
        {"cornerRadiusLarge", cornerRadiusLarge},
        {"fontScale", fontScale},
        {"material", material},
    };
}

bool operator==(const ThemeTokens& a, const ThemeTokens& b) {
    using unicode::canonicallyEqual;
    // An accented letter written as one code point equals the same letter followed by its
    // combining accent, but letter case still counts: "#ff0000" and "#FF0000" are different
    // themes. A NaN number makes a theme unequal even to itself.
    return canonicallyEqual(a.id, b.id) && canonicallyEqual(a.name, b.name) &&
           canonicallyEqual(a.background, b.background) &&
           canonicallyEqual(a.backgroundSecondary, b.backgroundSecondary) &&
           canonicallyEqual(a.textPrimary, b.textPrimary) && canonicallyEqual(a.textSecondary, b.textSecondary) &&
           canonicallyEqual(a.textTertiary, b.textTertiary) && canonicallyEqual(a.onAccent, b.onAccent) &&
           canonicallyEqual(a.accent, b.accent) && canonicallyEqual(a.accentFuture, b.accentFuture) &&
           canonicallyEqual(a.accentPast, b.accentPast) && canonicallyEqual(a.divider, b.divider) &&
           canonicallyEqual(a.cardBackground, b.cardBackground) && canonicallyEqual(a.accentSoft, b.accentSoft) &&
           a.cornerRadiusSmall == b.cornerRadiusSmall && a.cornerRadiusLarge == b.cornerRadiusLarge &&
           a.fontScale == b.fontScale && canonicallyEqual(a.material, b.material);
}

}  // namespace kelvo
