// The font list: Qt's installed families by their plain names plus the common face names that fontconfig
// binds to an installed metric-compatible family (Arial to Liberation Sans and the like).
//
// fontconfig is opened at run time: its library is always there under Qt, its development files not.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/gdi/gdi.h"

namespace gdi {
namespace {

// The part of fontconfig's C interface used here.
struct FcPattern;
struct FcConfig;
constexpr int kFcMatchPattern = 0;
constexpr int kFcResultMatch = 0;
constexpr int kFcTypeString = 3;
// Metric-compatible aliases take the binding of the asked family (strong); generic fallbacks are weak.
constexpr int kFcValueBindingWeak = 0;
struct FcValue {
    int type;
    union {
        const unsigned char* s;
        int i;
        double d;
        const void* p;
    } u;
};

struct Fontconfig {
    FcPattern* (*pattern_create)() = nullptr;
    void (*pattern_destroy)(FcPattern*) = nullptr;
    int (*pattern_add_string)(FcPattern*, const char*, const unsigned char*) = nullptr;
    int (*config_substitute)(FcConfig*, FcPattern*, int) = nullptr;
    int (*pattern_get_with_binding)(const FcPattern*, const char*, int, FcValue*, int*) = nullptr;
    bool ok = false;

    Fontconfig() {
        void* lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        pattern_create = reinterpret_cast<decltype(pattern_create)>(dlsym(lib, "FcPatternCreate"));
        pattern_destroy = reinterpret_cast<decltype(pattern_destroy)>(dlsym(lib, "FcPatternDestroy"));
        pattern_add_string = reinterpret_cast<decltype(pattern_add_string)>(dlsym(lib, "FcPatternAddString"));
        config_substitute = reinterpret_cast<decltype(config_substitute)>(dlsym(lib, "FcConfigSubstitute"));
        pattern_get_with_binding =
            reinterpret_cast<decltype(pattern_get_with_binding)>(dlsym(lib, "FcPatternGetWithBinding"));
        ok = pattern_create && pattern_destroy && pattern_add_string && config_substitute && pattern_get_with_binding;
    }

    // Families fontconfig binds to `face` as equivalents, in its order of preference.
    std::vector<QString> same_bound(const QString& face) const {
        std::vector<QString> out;
        if (!ok) return out;
        FcPattern* pattern = pattern_create();
        if (!pattern) return out;
        const QByteArray utf8 = face.toUtf8();
        pattern_add_string(pattern, "family", reinterpret_cast<const unsigned char*>(utf8.constData()));
        if (config_substitute(nullptr, pattern, kFcMatchPattern)) {
            FcValue value{};
            int binding = 0;
            for (int id = 1; pattern_get_with_binding(pattern, "family", id, &value, &binding) == kFcResultMatch; ++id)
                if (value.type == kFcTypeString && binding != kFcValueBindingWeak)
                    out.push_back(QString::fromUtf8(reinterpret_cast<const char*>(value.u.s)));
        }
        pattern_destroy(pattern);
        return out;
    }
};

const Fontconfig& fontconfig() {
    static const Fontconfig instance;
    return instance;
}

// Face names programs written for the other platform ask for.
constexpr const char* kCommonFaces[] = {
    "Arial", "Arial Narrow", "Times New Roman", "Courier New", "Helvetica", "Times", "Courier",
    "Georgia", "Verdana", "Tahoma", "Trebuchet MS", "Comic Sans MS", "Impact", "Calibri", "Cambria",
    "Consolas", "Lucida Console", "MS Sans Serif", "MS Serif", "Symbol"};

struct Resolver {
    std::mutex mutex;
    std::map<QString, QString> cache;
};

Resolver& resolver() {
    static Resolver instance;
    return instance;
}

// The installed families by plain name, each once. Qt names a family "Family [foundry]" when two foundries
// ship it, while fontconfig, the stored profiles and the user know it as "Family".
QStringList installed_families() {
    QStringList plain;
    for (const QString& family : QFontDatabase::families()) {
        const QString name = plain_family(family);
        if (!plain.contains(name)) plain.push_back(name);
    }
    return plain;
}

// The first installed family fontconfig binds to `face`, or an empty string.
QString equivalent_installed(const QString& face, const QStringList& families) {
    for (const QString& candidate : fontconfig().same_bound(face))
        if (families.contains(candidate, Qt::CaseInsensitive)) return candidate;
    return {};
}

bool have_fonts() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

QString plain_family(const QString& family) {
    static const QRegularExpression foundry(QStringLiteral(" \\[[^\\[\\]]*\\]$"));
    QString plain = family;
    plain.remove(foundry);
    return plain.isEmpty() ? family : plain;
}

QString installed_family(const QString& face) {
    if (!have_fonts()) return face;
    Resolver& r = resolver();
    std::lock_guard lock(r.mutex);
    if (auto it = r.cache.find(face); it != r.cache.end()) return it->second;
    const QStringList families = installed_families();
    QString family = face;
    if (!face.isEmpty() && !families.contains(face, Qt::CaseInsensitive)) {
        const QString equivalent = equivalent_installed(face, families);
        if (!equivalent.isEmpty()) family = equivalent;
    }
    r.cache.emplace(face, family);
    return family;
}

std::vector<std::string> installed_font_names() {
    std::vector<std::string> names;
    if (!have_fonts()) return names;
    const QStringList families = installed_families();
    for (const QString& family : families) names.push_back(family.toStdString());
    for (const char* face : kCommonFaces) {
        const QString name = QString::fromLatin1(face);
        if (!families.contains(name, Qt::CaseInsensitive) && !equivalent_installed(name, families).isEmpty())
            names.emplace_back(face);
    }
    return names;
}

}  // namespace gdi
