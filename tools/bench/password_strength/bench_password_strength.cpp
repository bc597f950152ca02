// One estimate of a 64-character password with the person's own words, as the
// registration form and the password sheet make it on every keystroke (goal:
// well under 1 ms, so typing never waits for it).
#include "core/utils/password_strength.h"

#include <benchmark/benchmark.h>

namespace {

const QString email = QStringLiteral("anna.kovacs@example.com");
const QString fullName = QStringLiteral("Kovács Anna");

// 64 characters each: what people type differs in what the estimator finds.
const QString randomCharacters = QStringLiteral("q7#Vb2!mZx9$Lr4&Tn8*Wc1^Hy6@Kp3%Fd5(Gs0)Jk-Ua+Qe=Io/Pl?Nm.Bv,Xz;");
const QString wordsAndNames = QStringLiteral("kovacsanna1990passwordjelszo123dragonmonkeyannakovacsqwerty2024!");
const QString passphrase = QStringLiteral("hajnali kávé piros esernyő alatt sétál a vízi rozmár tánc közben");
const QString oneKey = QString(64, u'a');

void estimate(benchmark::State &state, const QString &password) {
    if (password.size() != 64) {
        state.SkipWithError("not 64 characters");
        return;
    }
    for (auto _ : state) {
        // the words as the forms make them, from the fields' current texts
        const QStringList words = PasswordStrength::personalWords(email, fullName);
        benchmark::DoNotOptimize(PasswordStrength::estimate(password, words));
    }
}

} // namespace

BENCHMARK_CAPTURE(estimate, random_characters, randomCharacters)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(estimate, words_and_names, wordsAndNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(estimate, passphrase, passphrase)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(estimate, one_key_repeated, oneKey)->Unit(benchmark::kMicrosecond);

// Past the estimator's detail length (100 characters) the rest is counted
// cheaply: a pasted long text costs what its first 100 characters do.
void estimateHeldKey(benchmark::State &state) {
    const QString password(state.range(0), u'a');
    const QStringList words = PasswordStrength::personalWords(email, fullName);
    for (auto _ : state) benchmark::DoNotOptimize(PasswordStrength::estimate(password, words));
}
BENCHMARK(estimateHeldKey)->Arg(64)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
