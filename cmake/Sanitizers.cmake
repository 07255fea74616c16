# ThreadSanitizer for the whole tree (JUCE included), used to check the
# lock-free paths between the audio, message and worker threads.
if(SORVELIN_TSAN)
  add_compile_options(-fsanitize=thread -g -O1)
  add_link_options(-fsanitize=thread)
endif()
