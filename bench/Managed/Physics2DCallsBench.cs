using System;
using TavixEngine;

namespace TavixBench
{
    // The 2D query and body members scripts call, against the same loops
    // around the internal calls they wrap, with the same arguments
    // (bench/script_physics2d.cpp). Each returns a sum so no call is dropped.
    public static class Physics2DCallsBench
    {
        public static int Raycast(Rigidbody2D unused, int calls)
        {
            Vector2 origin = new Vector2(0f, 0f), direction = new Vector2(1f, 0f);
            float sum = 0f;
            for (int i = 0; i < calls; ++i)
                sum += Physics2D.Raycast(origin, direction, 10f, -5).fraction;
            return (int)sum;
        }

        public static int RaycastInternal(Rigidbody2D unused, int calls)
        {
            Vector2 origin = new Vector2(0f, 0f), direction = new Vector2(1f, 0f);
            float sum = 0f;
            for (int i = 0; i < calls; ++i)
            {
                Vector2 o = origin, d = direction;
                RaycastHit2D hit = default(RaycastHit2D);
                Physics2D.INTERNAL_CALL_Internal_Raycast(ref o, ref d, 10f, -5, Single.NegativeInfinity,
                                                         Single.PositiveInfinity, out hit);
                sum += hit.fraction;
            }
            return (int)sum;
        }

        public static int Velocity(Rigidbody2D body, int calls)
        {
            float sum = 0f;
            for (int i = 0; i < calls; ++i)
            {
                Vector2 v = body.velocity;
                sum += v.x;
                v.x = i & 7;
                body.velocity = v;
            }
            return (int)sum;
        }

        public static int VelocityInternal(Rigidbody2D body, int calls)
        {
            float sum = 0f;
            for (int i = 0; i < calls; ++i)
            {
                Vector2 v = default(Vector2);
                body.INTERNAL_get_velocity(out v);
                sum += v.x;
                v.x = i & 7;
                body.INTERNAL_set_velocity(ref v);
            }
            return (int)sum;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
