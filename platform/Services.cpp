/*
 * Hands out the system services, or the replacement that the innermost living TScopedServices has
 * put in Override.
 */
#include "platform/Services.h"

namespace platform {

namespace {
TSystemServices* Override = nullptr;
}

TSystemServices& Services() {
  if (Override != nullptr) return *Override;
  // Not reached under an override, so a fake alone creates no real services.
  static const std::unique_ptr<TSystemServices> System = CreateSystemServices();
  return *System;
}

TScopedServices::TScopedServices(TSystemServices& AServices) : FPrevious(Override) {
  Override = &AServices;
}

TScopedServices::~TScopedServices() { Override = FPrevious; }

}  // namespace platform
