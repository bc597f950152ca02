#include "core/theme/theme_qml.h"

#include "core/theme/brand_logo_item.h"
#include "core/theme/secret_field_accessible.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_fonts.h"
#include "core/utils/view_container.h"

#include <QColor>
#include <QQmlEngine>
#include <QtQml>

namespace {

// Collects the changed values of each map and inserts them at once: one insert
// per key rebuilds the map's type every time, which showed at start-up.
class MapBatch {
public:
    MapBatch() = default;
    MapBatch(const MapBatch &) = delete;
    MapBatch &operator=(const MapBatch &) = delete;
    ~MapBatch() {
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) it.key()->insert(it.value());
    }
    void put(QQmlPropertyMap *map, const char *key, const QVariant &value) {
        const QString name = QString::fromLatin1(key);
        if (map->value(name) != value) m_pending[map].insert(name, value);
    }

private:
    QHash<QQmlPropertyMap *, QVariantHash> m_pending;
};

QColor color(QRgb argb) { return QColor::fromRgba(argb); }

} // namespace

ThemeData::ThemeData(const AppTheme &theme, QObject *parent)
    : QObject(parent),
      m_theme(theme),
      m_colors(new QQmlPropertyMap(this)),
      m_palette(new QQmlPropertyMap(this)),
      m_components(new QQmlPropertyMap(this)),
      m_fonts(new QQmlPropertyMap(this)),
      m_lineHeights(new QQmlPropertyMap(this)),
      m_letterSpacings(new QQmlPropertyMap(this)),
      m_fixed(new ThemeFixedColors(this)),
      m_textSizes(new ThemeTextSizes(this)),
      m_spacing(new ThemeSpacing(this)) {
    // Sizes and fonts are the same in every frame; set them once.
    const ComponentTheme &c = theme.components;
    {
        MapBatch batch;
#define VC_METRIC_PUT(name, value) batch.put(m_components, #name, c.name);
        VC_COMPONENT_METRICS(VC_METRIC_PUT)
#undef VC_METRIC_PUT
        batch.put(m_components, "filledButtonLabelFont", c.filledButtonLabel.font());
        const auto roles = theme.textTheme.roles();
        for (size_t i = 0; i < roles.size(); ++i) {
            batch.put(m_fonts, TextTheme::roleNames[i], roles[i]->font());
            batch.put(m_lineHeights, TextTheme::roleNames[i], roles[i]->lineHeight);
            batch.put(m_letterSpacings, TextTheme::roleNames[i], roles[i]->letterSpacing);
        }
        batch.put(m_fonts, "iconFamily", QString::fromLatin1(ThemeFamilies::icons));
        batch.put(m_fonts, "iconOutlinedFamily", QString::fromLatin1(ThemeFamilies::iconsOutlined));
    }
    apply(theme);
}

void ThemeData::apply(const AppTheme &theme) {
    m_theme = theme;
    {
        MapBatch batch;
        const auto scheme = theme.colorScheme.values();
        for (size_t i = 0; i < scheme.size(); ++i) batch.put(m_colors, ColorScheme::roleNames[i], color(scheme[i]));
        const auto palette = theme.palette.values();
        for (size_t i = 0; i < palette.size(); ++i) batch.put(m_palette, AppPalette::fieldNames[i], color(palette[i]));
        const ComponentTheme &c = theme.components;
#define VC_COLOR_PUT(name) batch.put(m_components, #name, color(c.name));
        VC_COMPONENT_COLORS(VC_COLOR_PUT)
#undef VC_COLOR_PUT
    }
    emit themeChanged();
}

ThemeQml::ThemeQml(std::shared_ptr<ThemeModeController> controller, std::shared_ptr<SystemAppearance> appearance,
                   QObject *parent)
    : ThemeQml(std::move(controller), std::move(appearance), AppTheme::light(), AppTheme::dark(), parent) {}

// Both themes are built once, here, when the window first asks for the theme.
ThemeQml::ThemeQml(std::shared_ptr<ThemeModeController> controller, std::shared_ptr<SystemAppearance> appearance,
                   const AppTheme &light, const AppTheme &dark, QObject *parent)
    : ThemeData(light, parent),
      m_controller(std::move(controller)),
      m_appearance(std::move(appearance)),
      m_light(light),
      m_dark(dark),
      m_lightData(new ThemeData(m_light, this)),
      m_darkData(new ThemeData(m_dark, this)) {
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setDuration(kTransitionMs);
    m_fade.setEasingCurve(QEasingCurve::Linear);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { onFrame(v.toDouble()); });
    connect(&m_fade, &QAbstractAnimation::stateChanged, this, &ThemeQml::animatingChanged);

    connect(m_controller.get(), &ThemeModeController::stateChanged, this, [this] {
        // A stored mode that arrives after the window is up fades in like any
        // other change.
        if (!m_loaded && !m_controller->state().isLoading()) m_loaded = true;
        emit modeChanged();
        retarget();
    });
    if (m_appearance) {
        connect(m_appearance.get(), &SystemAppearance::darkChanged, this, [this] {
            emit systemDarkChanged();
            retarget();
        });
    }
    // The first theme shows without a fade.
    m_loaded = !m_controller->state().isLoading();
    m_targetDark = wantsDark();
    if (m_targetDark) apply(m_dark);
}

QString ThemeQml::mode() const { return themeModeWord(m_controller->mode()); }

bool ThemeQml::isReady() const { return !m_controller->state().isLoading(); }

bool ThemeQml::isSystemDark() const { return m_appearance && m_appearance->isDark(); }

bool ThemeQml::isAnimating() const { return m_fade.state() == QAbstractAnimation::Running; }

bool ThemeQml::wantsDark() const {
    if (m_preview) return *m_preview;
    switch (m_controller->mode()) {
    case ThemeMode::Light: return false;
    case ThemeMode::Dark: return true;
    case ThemeMode::System: break;
    }
    return isSystemDark();
}

void ThemeQml::retarget(bool animate) {
    const bool dark = wantsDark();
    if (dark == m_targetDark) return;
    m_targetDark = dark;
    emit darkChanged();
    m_fade.stop();
    if (!animate) {
        m_progress = 1.0;
        apply(dark ? m_dark : m_light);
        return;
    }
    // A change in the middle of a fade starts from what is shown now.
    m_fadeFrom = theme();
    m_progress = 0.0;
    m_fade.start();
}

void ThemeQml::onFrame(double t) {
    m_progress = t;
    apply(m_fadeFrom.lerp(m_targetDark ? m_dark : m_light, t));
}

bool ThemeQml::setMode(const QString &word) {
    const std::optional<ThemeMode> mode = themeModeFromWord(word);
    if (!mode) return false;
    // Fire and forget: the mode shows at once, the write finishes on its own.
    m_controller->setMode(*mode);
    return true;
}

void ThemeQml::setDarkForPreview(bool dark) {
    const bool was = isPreviewing();
    m_preview = dark;
    retarget();
    if (!was) emit darkChanged();
}

void ThemeQml::clearPreview() {
    if (!m_preview) return;
    m_preview.reset();
    retarget();
    emit darkChanged();
}

void ThemeQml::finishTransition() {
    if (!isAnimating()) return;
    m_fade.stop();
    m_progress = 1.0;
    apply(m_targetDark ? m_dark : m_light);
}

const Provider<ThemeQml> themeQmlProvider("themeQmlProvider", [](ProviderContainer &c) {
    loadThemeFonts();
    return std::make_shared<ThemeQml>(c.readShared(themeModeControllerProvider),
                                      c.readShared(systemAppearanceProvider));
});

ThemeQml *ThemeQml::create(QQmlEngine *engine, QJSEngine *) {
    ProviderContainer *container = ViewContainer::of(engine);
    if (!container) return nullptr;
    ThemeQml *theme = &container->read(themeQmlProvider);
    // The container owns it; every engine of the container shares it.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void installThemeQml(ProviderContainer &container, QQmlEngine &engine) {
    loadThemeFonts();
    static const bool once = [] {
        installSecretFieldAccessibility();
        return true;
    }();
    Q_UNUSED(once);
    // The modules are static plugins whose qmldir files live in the resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    ViewContainer::attach(engine, container);
}
