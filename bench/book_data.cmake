if(TARGET pgx_book_data)
  pgx_bench(bench_projects_file ProjectsFileBench.cpp LIBS pgx_book_data pgx_testsupport)
endif()
