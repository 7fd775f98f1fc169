# cmake -DFROM=file -DTO=file -P copy-if-absent.cmake: copies FROM to TO unless TO exists,
# so that a build never replaces the database a user already works with.
if(NOT EXISTS "${TO}")
  get_filename_component(dir "${TO}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${FROM}" "${TO}")
endif()
