# Every QML file of the client, the gallery and the bench windows passes
# qmllint with its default warning categories: the build's own lint target,
# which runs each module's files against the types of the modules it imports.
# A warning fails it.
add_test(NAME qmllint COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target all_qmllint)
set_tests_properties(qmllint PROPERTIES TIMEOUT 300 LABELS lint)
