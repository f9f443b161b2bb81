# Embeds every schema migration (src/infrastructure/database/migrations/NNNN_name.sql) into
# lumapost_infrastructure and generates the ordered list that the migration runner applies.
file(GLOB LUMAPOST_MIGRATION_FILES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/infrastructure/database/migrations/*.sql)
list(SORT LUMAPOST_MIGRATION_FILES)

set(lp_migration_includes "")
set(lp_migration_entries "")
foreach(sql_file ${LUMAPOST_MIGRATION_FILES})
  get_filename_component(stem ${sql_file} NAME_WE)
  if(NOT stem MATCHES "^([0-9]+)_([a-z0-9_]+)$")
    message(FATAL_ERROR "migration file name must be NNNN_name.sql: ${sql_file}")
  endif()
  set(number ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  math(EXPR version "${number}")
  lumapost_embed(TARGET lumapost_infrastructure SYMBOL migration_${number} FILE ${sql_file})
  string(APPEND lp_migration_includes "#include \"embedded/migration_${number}.h\"\n")
  string(APPEND lp_migration_entries "      {${version}, \"${name}\", embedded::migration_${number}()},\n")
endforeach()

set(lp_migration_list ${CMAKE_BINARY_DIR}/generated/migration_list.cpp)
file(CONFIGURE OUTPUT ${lp_migration_list} CONTENT
"// Generated from src/infrastructure/database/migrations by cmake/migrations.cmake.
#include \"infrastructure/database/migrations.h\"
${lp_migration_includes}
namespace lumapost::db {

std::span<const SchemaMigration> built_in_migrations() {
  static const SchemaMigration list[] = {
${lp_migration_entries}  };
  return list;
}

}  // namespace lumapost::db
")
target_sources(lumapost_infrastructure PRIVATE ${lp_migration_list})
