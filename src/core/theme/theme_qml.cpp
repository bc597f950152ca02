#include "core/theme/theme_qml.h"

#include "core/theme/brand_logo_item.h"
#include "core/theme/secret_field_accessible.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_fonts.h"
#include "core/utils/view_container.h"

#include <QColor>
#include <QQmlEngine>
#include <QtQml>

QString ThemeFonts::iconFamily() const { return QString::fromLatin1(ThemeFamilies::icons); }
QString ThemeFonts::iconOutlinedFamily() const { return QString::fromLatin1(ThemeFamilies::iconsOutlined); }

ThemeData::ThemeData(const AppTheme &theme, QObject *parent)
    : QObject(parent),
      m_theme(theme),
      m_colors(new ThemeSchemeColors(this)),
      m_palette(new ThemePalette(this)),
      // Sizes and fonts are the same in every frame; set once.
      m_components(new ThemeComponents(theme.components, this)),
      m_fonts(new ThemeFonts(theme.textTheme, this)),
      m_lineHeights(new ThemeTypeMetrics(theme.textTheme, ThemeTypeMetrics::Metric::LineHeight, this)),
      m_letterSpacings(new ThemeTypeMetrics(theme.textTheme, ThemeTypeMetrics::Metric::LetterSpacing, this)),
      m_fixed(new ThemeFixedColors(this)),
      m_textSizes(new ThemeTextSizes(this)),
      m_spacing(new ThemeSpacing(this)),
      m_shape(new ThemeShape(this)),
      m_stroke(new ThemeStroke(this)),
      m_sizes(new ThemeSizes(this)) {
    apply(theme);
}

void ThemeData::apply(const AppTheme &theme) {
    m_theme = theme;
    m_colors->set(theme.colorScheme);
    m_palette->set(theme.palette);
    m_components->set(theme.components);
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
        // The stored mode arriving shows at once: a fade from the light theme
        // drew the window's first frames light, then grey. The window waits
        // for it before it shows (Main.qml); later changes fade.
        const bool firstValue = !m_loaded && !m_controller->state().isLoading();
        if (firstValue) m_loaded = true;
        retarget(!firstValue);
        emit modeChanged();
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
    // A preview outranks both the chosen mode and the system.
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
    // Compares with the target and not with what is on screen, so a repeated request for dark
    // leaves a running fade to dark alone.
    if (dark == m_targetDark) return;
    m_targetDark = dark;
    // Goes out before the colours move, so listeners hear of the new target while the maps still
    // hold the old values.
    emit darkChanged();
    m_fade.stop();
    if (!animate) {
        m_progress = 1.0;
        apply(dark ? m_dark : m_light);
        return;
    }
    // A change in the middle of a fade starts from what is shown now.
    m_fadeFrom = theme();
    // A new fade takes the full kTransitionMs however short the way: turned back at t = 0.3, it
    // has just that 30 percent to cover.
    m_progress = 0.0;
    m_fade.start();
}

void ThemeQml::onFrame(double t) {
    m_progress = t;
    // Blends from the fixed starting theme and not from the previous frame. Otherwise the steps
    // would add up, and two frames at t = 0.5 would already stand at 75 percent.
    apply(m_fadeFrom.lerp(m_targetDark ? m_dark : m_light, t));
}

bool ThemeQml::setMode(const QString &word) {
    const std::optional<ThemeMode> mode = themeModeFromWord(word);
    // An unknown word changes nothing, and QML learns of it through the result.
    if (!mode) return false;
    // Fire and forget: the mode shows at once, the write finishes on its own.
    m_controller->setMode(*mode);
    return true;
}

void ThemeQml::setDarkForPreview(bool dark) {
    // Read before m_preview is set, or entering a preview could not be told from a switch within
    // one. Entering emits darkChanged even when the theme stays the same.
    const bool was = isPreviewing();
    m_preview = dark;
    retarget();
    if (!was) emit darkChanged();
}

void ThemeQml::clearPreview() {
    if (!m_preview) return;
    // Has to come before retarget, so that wantsDark falls back to the mode and the system.
    m_preview.reset();
    retarget();
    emit darkChanged();
}

void ThemeQml::finishTransition() {
    if (!isAnimating()) return;
    m_fade.stop();
    m_progress = 1.0;
    // Stopping leaves the maps at the last blended frame, so the end state is applied by hand.
    apply(m_targetDark ? m_dark : m_light);
}

const Provider<ThemeQml> themeQmlProvider("themeQmlProvider", [](ProviderContainer &c) {
    // Fonts are registered before the theme that refers to them is built. After registerThemeQml
    // this call just returns the kept result.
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
    // The fonts are loaded with the Theme singleton, before any text uses them.
    static const bool once = [] {
        installSecretFieldAccessibility();
        return true;
    }();
    Q_UNUSED(once);
    // The modules are static plugins whose qmldir files live in the resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    ViewContainer::attach(engine, container);
}
