/*
 * Wraps the plain theme structs in QObjects whose properties QML can bind to. Role lists from the
 * theme headers are expanded with small local macros, once for the properties and again for the
 * getters, so a role added to a list appears in both. The colour groups take new values through
 * set, which emits one changed signal for the whole group and none when nothing differs. Fonts and
 * type metrics are fixed at construction and exposed as CONSTANT, so bindings to them are not
 * re-evaluated.
 */
#pragma once

#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The token groups of one theme as QML reads them (Theme.colors.error, ...):
// one typed property per token, so that the tools see every name. Colours
// change with the theme (one `changed` per applied frame); sizes and fonts are
// the same in every frame.

#define VC_THEME_COLOR_PROPERTY(name) Q_PROPERTY(QColor name READ name NOTIFY changed)

// colors.<role>: every scheme role after the replacements.
class ThemeSchemeColors : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    VC_SCHEME_ROLES(VC_THEME_COLOR_PROPERTY)
public:
    using QObject::QObject;
// Each getter reads the struct field of the same name, so a role name must match a ColorScheme
// member or the expansion fails to compile. fromRgba keeps the alpha channel, which building a
// QColor directly from a QRgb would drop.
#define VC_THEME_SCHEME_GETTER(name) \
    QColor name() const { return QColor::fromRgba(m_values.name); }
    VC_SCHEME_ROLES(VC_THEME_SCHEME_GETTER)
#undef VC_THEME_SCHEME_GETTER
    void set(const ColorScheme &values) {
        // During a fade this is called for each frame; the comparison spares the bindings when the
        // scheme is the same as the one already shown.
        if (values == m_values) return;
        m_values = values;
        emit changed();
    }

signals:
    // Shared as the NOTIFY signal of all the role properties, so one emission makes QML re-read
    // each bound colour of the group.
    void changed();

private:
    ColorScheme m_values;
};

// palette.<name> (also appColors): the application's own ten colours.
class ThemePalette : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    VC_THEME_COLOR_PROPERTY(heroStart)
    VC_THEME_COLOR_PROPERTY(heroEnd)
    VC_THEME_COLOR_PROPERTY(primary)
    VC_THEME_COLOR_PROPERTY(accent)
    VC_THEME_COLOR_PROPERTY(background)
    VC_THEME_COLOR_PROPERTY(surface)
    VC_THEME_COLOR_PROPERTY(border)
    VC_THEME_COLOR_PROPERTY(textPrimary)
    VC_THEME_COLOR_PROPERTY(textMuted)
    VC_THEME_COLOR_PROPERTY(danger)
public:
    using QObject::QObject;
    // These getters are written out by hand, as are the properties above: a new palette colour
    // needs a property, a getter and a field in AppPalette.
    QColor heroStart() const { return QColor::fromRgba(m_values.heroStart); }
    QColor heroEnd() const { return QColor::fromRgba(m_values.heroEnd); }
    QColor primary() const { return QColor::fromRgba(m_values.primary); }
    QColor accent() const { return QColor::fromRgba(m_values.accent); }
    QColor background() const { return QColor::fromRgba(m_values.background); }
    QColor surface() const { return QColor::fromRgba(m_values.surface); }
    QColor border() const { return QColor::fromRgba(m_values.border); }
    QColor textPrimary() const { return QColor::fromRgba(m_values.textPrimary); }
    QColor textMuted() const { return QColor::fromRgba(m_values.textMuted); }
    QColor danger() const { return QColor::fromRgba(m_values.danger); }
    void set(const AppPalette &values) {
        // AppPalette's equality decides whether QML hears of a change, so a colour left out of
        // that comparison could change without the bindings updating.
        if (values == m_values) return;
        m_values = values;
        emit changed();
    }

signals:
    void changed();

private:
    AppPalette m_values;
};

// components.<token>: the component decisions, colours and sizes, and the
// filled button's label font.
class ThemeComponents : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    VC_COMPONENT_COLORS(VC_THEME_COLOR_PROPERTY)
#define VC_THEME_METRIC_PROPERTY(name, value) Q_PROPERTY(qreal name READ name CONSTANT)
    VC_COMPONENT_METRICS(VC_THEME_METRIC_PROPERTY)
#undef VC_THEME_METRIC_PROPERTY
    Q_PROPERTY(QFont filledButtonLabelFont READ filledButtonLabelFont CONSTANT)
public:
    // Takes the complete first theme, sizes included, because set later copies nothing but
    // colours. The label font is built once here and kept, so reading the property doesn't build
    // it again.
    explicit ThemeComponents(const ComponentTheme &values, QObject *parent = nullptr)
        : QObject(parent), m_values(values), m_labelFont(values.filledButtonLabel.font()) {}
#define VC_THEME_COMPONENT_COLOR_GETTER(name) \
    QColor name() const { return QColor::fromRgba(m_values.name); }
    VC_COMPONENT_COLORS(VC_THEME_COMPONENT_COLOR_GETTER)
#undef VC_THEME_COMPONENT_COLOR_GETTER
#define VC_THEME_METRIC_GETTER(name, value) \
    qreal name() const { return m_values.name; }
    VC_COMPONENT_METRICS(VC_THEME_METRIC_GETTER)
#undef VC_THEME_METRIC_GETTER
    QFont filledButtonLabelFont() const { return m_labelFont; }
    // Only the colours differ between frames; the sizes stay those of the first theme.
    void set(const ComponentTheme &values) {
        // The whole struct isn't compared, since a difference in sizes alone must not emit
        // changed: those properties are CONSTANT and would not be re-read.
        bool same = true;
// Expands to one statement per colour, so same stays true just when all of them match; after the
// first mismatch the remaining comparisons are short-circuited.
#define VC_THEME_COMPARE(name) same = same && values.name == m_values.name;
        VC_COMPONENT_COLORS(VC_THEME_COMPARE)
#undef VC_THEME_COMPARE
        if (same) return;
// Copying field by field, rather than assigning the struct, leaves the metrics as they were. A
// plain assignment would alter values that QML has been told are constant.
#define VC_THEME_COPY(name) m_values.name = values.name;
        VC_COMPONENT_COLORS(VC_THEME_COPY)
#undef VC_THEME_COPY
        emit changed();
    }

signals:
    void changed();

private:
    ComponentTheme m_values;
    QFont m_labelFont;
};

#undef VC_THEME_COLOR_PROPERTY

// fonts.<role>: the font of each type role, and the two icon font families.
class ThemeFonts : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
#define VC_THEME_FONT_PROPERTY(name) Q_PROPERTY(QFont name READ name CONSTANT)
    VC_TYPE_ROLES(VC_THEME_FONT_PROPERTY)
#undef VC_THEME_FONT_PROPERTY
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(QString iconOutlinedFamily READ iconOutlinedFamily CONSTANT)
public:
    explicit ThemeFonts(const TextTheme &values, QObject *parent = nullptr) : QObject(parent), m_values(values) {}
// The font is built from the stored type style on each read, unlike the label font above, which is
// kept as a member.
#define VC_THEME_FONT_GETTER(name) \
    QFont name() const { return m_values.name.font(); }
    VC_TYPE_ROLES(VC_THEME_FONT_GETTER)
#undef VC_THEME_FONT_GETTER
    QString iconFamily() const;
    // Both icon family getters are defined in theme_qml.cpp and return fixed names that don't
    // depend on m_values.
    QString iconOutlinedFamily() const;

private:
    TextTheme m_values;
};

// lineHeights.<role> (pixels, for lineHeightMode: Text.FixedHeight) and
// letterSpacings.<role> (pixels, already in the font).
class ThemeTypeMetrics : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
#define VC_THEME_TYPE_METRIC_PROPERTY(name) Q_PROPERTY(qreal name READ name CONSTANT)
    VC_TYPE_ROLES(VC_THEME_TYPE_METRIC_PROPERTY)
#undef VC_THEME_TYPE_METRIC_PROPERTY
public:
    // One class serves as two objects, and this choice decides which number a role yields. For a
    // style with line height 24 and letter spacing 0.5, the same role reads 24 on the LineHeight
    // object and 0.5 on the LetterSpacing one.
    enum class Metric { LineHeight, LetterSpacing };
    ThemeTypeMetrics(const TextTheme &values, Metric metric, QObject *parent = nullptr)
        : QObject(parent), m_values(values), m_metric(metric) {}
#define VC_THEME_TYPE_METRIC_GETTER(name) \
    qreal name() const { return pick(m_values.name); }
    VC_TYPE_ROLES(VC_THEME_TYPE_METRIC_GETTER)
#undef VC_THEME_TYPE_METRIC_GETTER

private:
    // All role getters go through here, so the metric is tested in one place rather than in each
    // expansion.
    qreal pick(const TypeStyle &style) const {
        return m_metric == Metric::LineHeight ? style.lineHeight : style.letterSpacing;
    }
    TextTheme m_values;
    Metric m_metric;
};
