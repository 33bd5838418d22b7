#include "vehicle/player/vehicle.h"

#include "machines/cargo/flat_bed_trailer.h"
#include "machines/cargo/trailer.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "vehicle/player/vehicle_controller.h"

GW_REGISTER_COMPONENT(Vehicle);

void Vehicle::onCreate() {
    if (!soundController) soundController = getComponent<gw::VehicleSoundController>();
    if (!vehicleController) vehicleController = getComponent<VehicleController>();
    if (!rigidbody) rigidbody = getComponent<gw::Rigidbody>();
}

void Vehicle::AttachTrailer() {
    if (!trailer) {
        gw::Log::warning("Vehicle '" + gameObject().name() + "': no trailer to attach.");
        return;
    }
    if (trailer_attach) trailer->transform().setPosition(trailer_attach->transform().position());
    else gw::Log::warning("Vehicle '" + gameObject().name() + "': no trailer_attach point; the trailer stays where it is.");
    trailer->vehicle = this;
    if (trailer_joint) gameObject().engine().destroyImmediate(trailer_joint.get());
    // By type name: the joint's Bullet internals stay inside the physics module.
    auto* joint = dynamic_cast<gw::CharacterJoint*>(gameObject().addComponent(std::string("CharacterJoint")));
    if (!joint) {
        gw::Log::error("Vehicle '" + gameObject().name() + "': the trailer hitch could not be made.");
        return;
    }
    joint->anchor = trailer_attach ? trailer_attach->transform().localPosition() : gw::Vec3(0);
    joint->axis = {1, 0, 0};
    joint->autoConfigureConnectedAnchor = true;
    joint->swingAxis = {0, 1, 0};
    joint->connectedBody = trailer->rigidbody;
    joint->swing1Limit.limit = kHitchSwing1;
    joint->swing2Limit.limit = kHitchSwing2;
    joint->highTwistLimit.limit = kHitchTwist;
    joint->lowTwistLimit.limit = -kHitchTwist;
    trailer_joint = joint;
}

void Vehicle::visit(gw::FieldVisitor& v) {
    Behaviour::visit(v);
    v("id", id);
    v("category", category);
    v("action", action);
    v("soundController", soundController);
    v("flatbed_trailer", flatbed_trailer);
    v("trailer", trailer);
    v("trailer_attach", trailer_attach);
    v("vehicleController", vehicleController);
    v("rigidbody", rigidbody);
}
