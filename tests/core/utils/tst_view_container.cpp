/*
 * Checks how an object made by a QML engine gets back to the ProviderContainer that its engine was
 * given: attach ties a container to an engine, and of looks it up again from the engine that
 * qmlEngine reports for the object. The tests declare containers ahead of engines and engines
 * ahead of created objects, so destruction runs the other way round and nothing outlives what it
 * refers to.
 */
#include "core/utils/provider_container.h"
#include "core/utils/view_container.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

class ViewContainerTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<QObject> createIn(QQmlEngine &engine) {
        QQmlComponent component(&engine);
        // The source is inline and needs no loading over a network, so create can follow at once.
        // The caller owns the result.
        component.setData("import QtQml\nQtObject {}", QUrl());
        return std::unique_ptr<QObject>(component.create());
    }

private slots:
    // What a singleton's create() does: the engine that makes it finds its container.
    void objectsMadeByAnEngineFindItsContainer() {
        ProviderContainer container;
        QQmlEngine engine;
        ViewContainer::attach(engine, container);
        auto object = createIn(engine);
        QVERIFY(object);
        QCOMPARE(ViewContainer::of(qmlEngine(object.get())), &container);
        QCOMPARE(ViewContainer::of(&engine), &container);
    }

    void attachingAgainReplaces() {
        ProviderContainer first;
        ProviderContainer second;
        QQmlEngine engine;
        ViewContainer::attach(engine, first);
        // Attaching the same container twice must leave the lookup as it was.
        ViewContainer::attach(engine, first);
        QCOMPARE(ViewContainer::of(&engine), &first);
        ViewContainer::attach(engine, second);
        QCOMPARE(ViewContainer::of(&engine), &second);
    }

    void eachEngineHasItsOwn() {
        ProviderContainer first;
        ProviderContainer second;
        QQmlEngine a;
        QQmlEngine b;
        ViewContainer::attach(a, first);
        ViewContainer::attach(b, second);
        auto inA = createIn(a);
        auto inB = createIn(b);
        QCOMPARE(ViewContainer::of(qmlEngine(inA.get())), &first);
        QCOMPARE(ViewContainer::of(qmlEngine(inB.get())), &second);
    }

    void nothingWithoutAnAttachedContainerOrOutsideQml() {
        QQmlEngine engine;
        auto object = createIn(engine);
        // The engine exists but has no container, so the lookup gives null; below, qmlEngine
        // itself gives null.
        QCOMPARE(ViewContainer::of(qmlEngine(object.get())), nullptr);
        QObject plain;
        QCOMPARE(ViewContainer::of(qmlEngine(&plain)), nullptr);
        QCOMPARE(ViewContainer::of(nullptr), nullptr);
    }
};

QTEST_MAIN(ViewContainerTest)
#include "tst_view_container.moc"
